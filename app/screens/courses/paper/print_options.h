#pragma once

#include "async/task.h"
#include "screens/courses/guruh_student_picker_screen.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class AnimatedDifficultyStars;
class AppSwitch;
class GradientButton;
class ModalLayer;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;
struct QuestionData;
struct PaperLayoutSettings;
struct PaperTextBlock;

// What the print options hand to the printing of the variants.
struct PdfSettings {
    int studentCount = 0;
    int sheetsPerPage = 1;
    QString name; // never blank
    std::optional<QString> guruhId;
    std::optional<QStringList> studentIds;
    std::optional<int> smartCount;
    std::optional<int> preferredDifficulty;
};

namespace printoptions {
constexpr int kDialogWidth = 400;
constexpr double kHeightShare = 0.85;
constexpr int kMaxTypedCount = 99;
constexpr int kStarSize = 32;
constexpr int kStepperSize = 36;

inline const QString kCountError = QStringLiteral("1 dan 99 gacha son kiriting");
inline const QString kNoPupilError = QStringLiteral("Guruhdan kamida 1 ta o'quvchi belgilang");
inline const QString kTooManyError = QStringLiteral("Ko'pi bilan 900 ta variant chop etish mumkin");
inline const QString kNoStarError = QStringLiteral("Qiyinlik darajasini (yulduzcha) tanlang");
inline const QString kSheetLimitWarning =
    QStringLiteral("Javoblar varaqasida 120 tadan ortiq savol va 10 tadan ortiq javob varianti chiqmaydi");

// "Savollar sonini 1 dan M gacha kiriting".
QString smartCountError(int maxCount);
// "Test (n ta o'quvchi)".
QString defaultName(int variantCount);

// What the teacher should know before printing, one line each: questions or options the answer
// sheet has no room for, and every question taller than a page. Empty when all is well.
QString printWarning(const QList<QuestionData> &questions, const QList<PaperTextBlock> &blocks,
                     const PaperLayoutSettings &settings);
} // namespace printoptions

// The print options: the test's name, the pupils (a typed count or a journal group), sheets per
// page and the optional difficulty-based selection. Lives as long as its layer.
class StudentCountDialog : public QObject {
    Q_OBJECT
public:
    // `warning` is shown above the button when not empty; the teacher may still print.
    StudentCountDialog(QWidget *anchor, int questionCount, const QString &warning);

    // Shows the dialog and completes with the settings, or nothing when it was closed.
    Task<std::optional<PdfSettings>> exec();

    ModalLayer *layer() const;
    const std::optional<QString> &error() const { return m_error; }
    int maxSmartCount() const { return m_questionCount - 1; }
    bool smartOn() const { return m_smartOn; }

    void submit();
    void adjustSmartCount(int step);
    Task<> pickGuruh();
    // Takes a group the picker returned: the error goes, a blank name becomes the group's.
    void chooseGroup(const GuruhStudentSelection &selection);
    void setSmartOn(bool on);
    void setPreferredLevel(int level);
    void setSheetsPerPage(int sheets);

private:
    void refresh();

    int m_questionCount;
    std::optional<QString> m_error;
    int m_sheetsPerPage = 1;
    std::optional<GuruhStudentSelection> m_group;
    bool m_smartOn = false;
    std::optional<int> m_level;
    std::optional<PdfSettings> m_result;

    QPointer<ModalLayer> m_layer;
    QLineEdit *m_name = nullptr;
    QAbstractButton *m_groupTile = nullptr;
    QLabel *m_groupText = nullptr;
    QLineEdit *m_count = nullptr;
    QLabel *m_countError = nullptr;
    QList<QAbstractButton *> m_chips;
    AppSwitch *m_switch = nullptr;
    QWidget *m_smartBox = nullptr;
    QLineEdit *m_smartCount = nullptr;
    AnimatedDifficultyStars *m_stars = nullptr;
    QLabel *m_levelName = nullptr;
    QLabel *m_errorAbove = nullptr;
};
