#pragma once

#include "models/guruh.h"
#include "widgets/page.h"

#include "async/task.h"
#include <QDate>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTime>

#include <optional>
#include <utility>

class GradientButton;
class QuillRichField;
class QVBoxLayout;
class TextController;

// Gives one of the teacher's contents to the app-using pupils of a group as homework, with a
// deadline and an optional comment. Offline pupils never receive it.
class VazifaBerish : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 800;
    static constexpr int kCommentHeight = 120;

    // The kinds offered when nothing is chosen in advance, in the order of the kind row.
    enum class Kind { kurs, dars, test, jonli, maqola, kitob };
    struct Item {
        QString id;
        QString title;
        QString emoji;
    };

    // The content counts as chosen in advance when both its type key and its id are given.
    explicit VazifaBerish(Guruh guruh, std::optional<QString> contentType = std::nullopt,
                          std::optional<QString> contentId = std::nullopt,
                          std::optional<QString> contentName = std::nullopt,
                          std::optional<QString> contentEmoji = std::nullopt, QWidget *parent = nullptr);
    ~VazifaBerish() override;
    const Guruh &guruh() const { return m_guruh; }
    bool isPreselected() const { return m_contentType && m_contentId; }

    static QList<Kind> kinds();
    static QString kindKey(Kind kind);
    static QString kindLabel(Kind kind);
    static QString kindEmoji(Kind kind);
    static QString kindHint(Kind kind);
    // The deadline a page opened at `now` starts with: that day, the next whole hour (23:00 at 23:xx).
    static std::pair<QDate, QTime> defaultDeadline(const QDateTime &now);
    static QString fmtDate(const QDate &date);
    static QString fmtTime(const QTime &time);

    QList<Subscriber> appPupils() const;
    // The items of the selected kind whose status is the filter, in store order.
    QList<Item> getContents() const;

    bool allPupils() const { return m_allPupils; }
    const QStringList &chosenPupils() const { return m_chosen; }
    QDate deadlineDate() const { return m_date; }
    QTime deadlineTime() const { return m_time; }
    Kind kind() const { return m_kind; }
    const std::optional<Item> &chosenItem() const { return m_item; }
    const QString &statusFilter() const { return m_status; }
    bool isSubmitting() const { return m_submitting; }
    TextController *comment() const { return m_comment; }
    QuillRichField *commentField() const { return m_commentField; }

    void setAllPupils(bool all);
    void togglePupil(const QString &id);
    void selectKind(Kind kind);
    void selectStatus(const QString &status);
    void toggleItem(const Item &item);
    Task<> pickDate();
    Task<> pickTime();
    Task<> submit();

protected:
    void retranslate() override;

private:
    void refresh();
    void buildReceivers(QVBoxLayout *into);
    void buildDeadline(QVBoxLayout *into);
    void buildContent(QVBoxLayout *into);
    void placeComment();

    Guruh m_guruh;
    std::optional<QString> m_contentType;
    std::optional<QString> m_contentId;
    std::optional<QString> m_contentName;
    std::optional<QString> m_contentEmoji;

    bool m_allPupils = true;
    QStringList m_chosen;
    QDate m_date;
    QTime m_time;
    Kind m_kind = Kind::kurs;
    std::optional<Item> m_item;
    QString m_status = QStringLiteral("published");
    bool m_submitting = false;

    TextController *m_comment = nullptr;
    QuillRichField *m_commentField = nullptr;
    std::optional<Kind> m_commentKind;
    QWidget *m_sections = nullptr;
    QWidget *m_commentHost = nullptr;
    GradientButton *m_send = nullptr;
};

// The contents library's "Vazifa qilib berish": the teacher picks a group in a sheet, then the
// page opens with the content chosen. Without groups a red snack bar says where to start.
Task<> showVazifaShortcut(QPointer<Page> caller, QString contentEmoji, QString contentId, QString contentName,
                          QString contentTypeKey);
