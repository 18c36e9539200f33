#pragma once

#include "screens/reklama/ad_form.h"

#include <QStringList>

#include <optional>

class AppTextField;
class GradientButton;
class IconView;
class QLabel;
class QLineEdit;
class QuillRichField;
class TextController;

namespace reklama {
class AdGallery;
class AdVideoPicker;
class AudienceChoice;
} // namespace reklama

// The advertisement of a learning centre or a school: name, description, address, phone and
// Telegram, a gallery, a video and a price, then the audience and the days typed, saved for the
// subscribers or paid for everyone. A school differs only in its title, its price texts and its
// kind.
class MarkazReklamaScreen : public reklama::AdFormPage {
    Q_OBJECT
public:
    static constexpr int kPictureQuality = 85;
    static constexpr int kMaxDays = 30;

    explicit MarkazReklamaScreen(bool isSchool, QWidget *parent = nullptr);
    ~MarkazReklamaScreen() override;

    const bool isSchool;

    // "maktab" or "markaz".
    QString reklamaType() const;
    QString priceLabel() const;
    QString pricePlaceholder() const;
    // The typed days when they read as 1 to 30.
    std::optional<int> days() const override;
    std::optional<QString> audience() const override;
    std::optional<QString> validate() const override;
    Reklama record(const QString &status) const override;
    std::optional<double> price() const override;

    const QStringList &galleryKeys() const { return m_galleryKeys; }
    bool isUploading() const { return m_uploading; }
    void pickGalleryImages();
    // Removes the picture of `key`, which stood at `index` when its button was pressed.
    void removeGalleryImage(const QString &key, int index);

protected:
    void retranslate() override;

private:
    void refresh() override;
    Task<> uploadGallery();

    AppTextField *m_name = nullptr;
    TextController *m_description = nullptr;
    AppTextField *m_address = nullptr;
    AppTextField *m_phone = nullptr;
    AppTextField *m_telegram = nullptr;
    AppTextField *m_price = nullptr;
    QLabel *m_priceLabel = nullptr;
    reklama::AdGallery *m_gallery = nullptr;
    QWidget *m_galleryHolder = nullptr;
    reklama::AdVideoPicker *m_video = nullptr;
    reklama::AudienceChoice *m_audience = nullptr;
    QLineEdit *m_days = nullptr;
    QWidget *m_daysFeedback = nullptr;
    QLabel *m_daysLine = nullptr;
    IconView *m_daysIcon = nullptr;
    GradientButton *m_main = nullptr;

    QStringList m_galleryKeys;
    bool m_uploading = false;
    std::optional<QString> m_videoUrl;
    bool m_videoIsUploadedFile = false;
};
