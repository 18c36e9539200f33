#pragma once

#include "async/task.h"
#include "models/test_toplam.h"
#include "widgets/page.h"

#include <QByteArray>
#include <QString>

#include <optional>

class EmojiChooser;
class GradientButton;
class PremiumSwitch;
class PriceChoice;
class PromoCard;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TestToplamState;
class TextController;

namespace collection {
class CoverPickerCard;
class ItemCover;
} // namespace collection

// Where a saved problem collection is changed: a header with its cover and name and two sections,
// its information and its topics. The hub saves nothing itself; it re-reads the collection each
// time a section closes.
class TestToplamEditScreen : public Page {
    Q_OBJECT
public:
    explicit TestToplamEditScreen(TestToplam item, QWidget *parent = nullptr);

    const TestToplam &item() const { return m_item; }
    // The first section's line: the cover, else the description, else an invitation.
    static QString infoSubtitle(const TestToplam &item);
    Task<> openInfo();
    Task<> openTopics();

protected:
    void retranslate() override;

private:
    Task<> openSubScreen(QWidget *page);
    void refreshItem();
    void refresh();

    TestToplam m_item;
    collection::ItemCover *m_cover = nullptr;
    QLabel *m_name = nullptr;
    QWidget *m_sections = nullptr;
    QVBoxLayout *m_sectionColumn = nullptr;
};

// The topics of a saved collection; every add, rename and delete is saved at once. While a save
// runs, later changes go on the page's own list and are sent, all together, right after it.
class TestToplamMavzularPage : public Page {
    Q_OBJECT
public:
    static constexpr int kTileGap = 10;

    explicit TestToplamMavzularPage(QString id, QWidget *parent = nullptr);

    const QList<ToplamMavzu> &topics() const { return m_topics; }
    bool isSaving() const { return isBusy(); }
    Task<> showAddMavzuSheet(std::optional<int> existingIndex = std::nullopt);
    Task<> deleteMavzu(int position);
    // Opens the topic page of the topic under that id.
    Task<> openTopic(QString topicId);
    // Shows `topics` and saves them with the rest of the stored collection.
    Task<> patchTopics(QList<ToplamMavzu> topics);
    // The tile's badges, as the topic's form asks.
    static QStringList badgeTexts(const ToplamMavzu &topic);

protected:
    void retranslate() override;

private:
    void refresh();
    void reload();
    void firstLoad();

    QString m_id;
    std::optional<TestToplam> m_item;
    QList<ToplamMavzu> m_topics;
    bool m_pending = false;
    QWidget *m_spinner = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
    GradientButton *m_add = nullptr;
};

// One topic of a saved collection, edited on the page's own copy until "O'zgarishlarni saqlash".
// The topic is named by its id: a list that a save reordered meanwhile changes nothing, and a
// topic that went away is said to be gone.
class TopicEditPage : public Page {
    Q_OBJECT
public:
    struct LocalMavzucha {
        QString id;
        QString name;
        std::optional<VideoLesson> video;
    };

    TopicEditPage(QString id, QString topicId, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_nameEdit; }
    PremiumSwitch *modeSwitch() const { return m_switch; }
    bool hasMavzucha() const { return m_hasMavzucha; }
    const std::optional<VideoLesson> &video() const { return m_video; }
    const QList<LocalMavzucha> &mavzuchalar() const { return m_mavzuchalar; }
    bool isSaving() const { return isBusy(); }

    void setHasMavzucha(bool on);
    Task<> showAddMavzuchaSheet(std::optional<int> existingIndex = std::nullopt);
    Task<> deleteMavzucha(int position);
    Task<> openVideoEdit(std::optional<VideoLesson> current, std::function<void(const VideoLesson &)> store);
    bool isItemFree() const;
    Task<> save();

protected:
    void retranslate() override;

private:
    void load();
    void firstLoad();
    void refresh();
    std::optional<TestToplam> stored() const;

    QString m_id;
    QString m_topicId;
    QLineEdit *m_nameEdit = nullptr;
    PremiumSwitch *m_switch = nullptr;
    QLabel *m_modeLine = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyColumn = nullptr;
    GradientButton *m_save = nullptr;
    bool m_hasMavzucha = false;
    std::optional<VideoLesson> m_video;
    QList<LocalMavzucha> m_mavzuchalar;
    bool m_loaded = false;
};

// The cover, emoji, name, description, price and promo of a saved collection.
class TestToplamInfoPage : public Page {
    Q_OBJECT
public:
    explicit TestToplamInfoPage(TestToplam item, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_nameEdit; }
    TextController *description() const { return m_description; }
    EmojiChooser *emojiChooser() const { return m_emojiChooser; }
    PriceChoice *priceChoice() const { return m_price; }
    PromoCard *promo() const { return m_promo; }
    bool promoOn() const { return m_promoOn; }
    const QString &emoji() const { return m_emoji; }
    const QString &coverImage() const { return m_coverImage; }
    bool showsCover() const;
    bool isSaving() const { return isBusy(); }
    Task<> pickImage();
    Task<> save();

protected:
    void retranslate() override;

private:
    TestToplam m_item;
    QLineEdit *m_nameEdit = nullptr;
    TextController *m_description = nullptr;
    EmojiChooser *m_emojiChooser = nullptr;
    collection::CoverPickerCard *m_coverCard = nullptr;
    PriceChoice *m_price = nullptr;
    PromoCard *m_promo = nullptr;
    GradientButton *m_save = nullptr;
    QString m_emoji;
    QString m_coverImage;
    bool m_promoOn = false;
};
