#pragma once

#include "models/guruh.h"
#include "widgets/page.h"

#include "async/task.h"
#include <QDate>
#include <QString>

#include <optional>

class GradientButton;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Groups the digits of an amount by three with blanks: "1234567" reads "1 234 567". Everything
// but the digits is dropped, and at most `kMaxDigits` are kept so the amount stays exact.
namespace ThousandsFormat {
constexpr int kMaxDigits = 15;
QString format(const QString &text);
} // namespace ThousandsFormat

// The month after `date`'s, on the same day or the last day of a shorter month.
QDate addOneMonth(const QDate &date);

// Records one payment receipt of a pupil of the group; closes with true once the backend has it.
class TolovChekiYaratishScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;

    explicit TolovChekiYaratishScreen(Guruh guruh, QWidget *parent = nullptr);
    const Guruh &guruh() const { return m_guruh; }

    QDate paidDate() const { return m_paidDate; }
    QDate validFrom() const { return m_validFrom; }
    QDate validUntil() const { return m_validUntil; }
    std::optional<QString> chosenStudentId() const;
    bool isSaving() const { return m_saving; }

protected:
    void retranslate() override;

private:
    enum class DateRow { Paid, From, Until };

    void applyJoinedAtDefault(int studentIndex);
    void showTeacher();
    void prefillSubject();
    void showDates();
    Task<> pickDate(DateRow row);
    Task<> save();

    Guruh m_guruh;
    QDate m_paidDate;
    QDate m_validFrom;
    QDate m_validUntil;
    int m_chosen = -1;
    bool m_saving = false;
    bool m_subjectPrefilled = false;

    QComboBox *m_student = nullptr;
    QLabel *m_teacher = nullptr;
    QLineEdit *m_subject = nullptr;
    QLineEdit *m_amount = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QAbstractButton *m_paidButton = nullptr;
    QAbstractButton *m_fromButton = nullptr;
    QAbstractButton *m_untilButton = nullptr;
    GradientButton *m_save = nullptr;
    QList<QLabel *> m_sectionTitles;
};
