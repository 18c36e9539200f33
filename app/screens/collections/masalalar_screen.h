#pragma once

#include "async/task.h"
#include "models/test_toplam.h"
#include "widgets/page.h"

#include <QByteArray>
#include <QString>

#include <optional>

class PriceChoice;
class PromoCard;
class QLabel;
class QLineEdit;
class QStackedWidget;
class TextController;

// The first step of a new problem collection: its cover (an emoji or a picture), name,
// description, price and promo. Next checks them and opens the topics step; nothing is sent
// unless the teacher leaves with a name typed and keeps the input.
class MasalalarScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    static constexpr QStringView kDefaultEmoji = u"📐";

    explicit MasalalarScreen(QWidget *parent = nullptr);
    ~MasalalarScreen() override;

    // Only the name counts as input.
    bool hasData() const;
    QString coverImageBase64() const;
    double price() const;
    // Checks the input and opens the topics step; false when a rule failed.
    bool goNext();
    // The exit dialog's save: the collection without topics, as a draft or in the archive.
    Task<std::optional<QString>> saveOnExit(QString place);
    Task<> openEmojiSheet();
    Task<> pickImage();
    void setGalleryMode(bool gallery);

    QLineEdit *nameEdit() const { return m_name; }
    TextController *description() const { return m_description; }
    PriceChoice *priceChoice() const { return m_price; }
    PromoCard *promo() const { return m_promo; }
    bool promoOn() const { return m_promoOn; }
    const QString &emoji() const { return m_emoji; }
    bool galleryMode() const { return m_gallery; }
    const QByteArray &pickedImage() const { return m_picked; }

protected:
    bool mayLeave() override;
    void retranslate() override;

private:
    QWidget *buildCover();
    void refreshCover();
    Task<> leave();

    QLineEdit *m_name = nullptr;
    TextController *m_description = nullptr;
    PriceChoice *m_price = nullptr;
    PromoCard *m_promo = nullptr;
    QStackedWidget *m_coverStack = nullptr;
    QWidget *m_galleryTab = nullptr;
    QWidget *m_emojiTab = nullptr;
    QWidget *m_galleryCard = nullptr;
    QString m_emoji;
    bool m_promoOn = false;
    bool m_gallery = false;
    bool m_leaving = false;
    QByteArray m_picked;
};
