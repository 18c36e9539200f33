/*
 * Keeps typed input apart from results: the widgets hold the text, while the optional keys, the
 * video address and the days stay empty until there is a value for them. The const overrides
 * answer the questions of the AdFormPage base, and the two coroutines are kept private behind the
 * public pick methods.
 */
#pragma once

#include "screens/reklama/ad_form.h"

#include <QImage>

#include <optional>

class AppTextField;
class GradientButton;
class PremiumSwitch;
class QAbstractButton;
class QLabel;
class QuillRichField;
class TextController;

namespace reklama {
class AdVideoPicker;
class AudienceChoice;
} // namespace reklama

// The advertisement of one of the teacher's books: cover, sample PDF, video, name, description and
// price, then the audience and the days, saved for the subscribers or paid for everyone.
class KitobReklamaScreen : public reklama::AdFormPage {
    Q_OBJECT
public:
    // Comes to 157,286,400 bytes. The LL suffix makes the multiplication 64-bit, so a raised limit
    // does not overflow int.
    static constexpr qint64 kMaxPdfBytes = 150LL * 1024 * 1024;
    static constexpr int kPictureQuality = 85;
    static constexpr int kMaxDays = 7;

    explicit KitobReklamaScreen(QWidget *parent = nullptr);
    ~KitobReklamaScreen() override;

    // The rules in the order the teacher fills the form in.
    std::optional<QString> validate() const override;
    Reklama record(const QString &status) const override;
    std::optional<double> price() const override;
    std::optional<QString> audience() const override;
    // Empty means that no day has been chosen, which callers must keep apart from a number.
    std::optional<int> days() const override { return m_days; }

    std::optional<QString> imageKey() const { return m_imageKey; }
    // A count, unlike a flag, can stay above zero when one of two overlapping uploads ends.
    bool isImageUploading() const { return m_imageUploading > 0; }
    // Returns a reference into the screen, so a caller that outlives it or needs the old picture
    // must take a copy.
    const QImage &shownCover() const { return m_shownCover; }
    std::optional<QString> pdfKey() const { return m_pdfKey; }

    void pickImage();
    void pickPdf();
    void removePdf();
    void chooseDays(int days);

protected:
    void retranslate() override;

private:
    Task<> uploadCover();
    Task<> uploadPdf();
    void refresh() override;

    AppTextField *m_name = nullptr;
    TextController *m_description = nullptr;
    QuillRichField *m_descriptionField = nullptr;
    PremiumSwitch *m_free = nullptr;
    AppTextField *m_price = nullptr;
    QAbstractButton *m_cover = nullptr;
    QLabel *m_coverLine = nullptr;
    QWidget *m_coverSpinner = nullptr;
    QWidget *m_coverInfo = nullptr;
    QAbstractButton *m_pdf = nullptr;
    reklama::AdVideoPicker *m_video = nullptr;
    reklama::AudienceChoice *m_audience = nullptr;
    QList<QAbstractButton *> m_dayChips;
    QLabel *m_daysLine = nullptr;
    QWidget *m_daysRow = nullptr;
    GradientButton *m_main = nullptr;

    std::optional<QString> m_imageKey;
    QImage m_uploadedCover;
    QImage m_shownCover;
    int m_imageUploading = 0;
    int m_coverPick = 0;
    std::optional<QString> m_pdfKey;
    std::optional<int> m_pdfPageCount;
    bool m_pdfUploading = false;
    std::optional<QString> m_videoUrl;
    // Tells which kind of address m_videoUrl holds, so the two have to change together.
    bool m_videoIsUploadedFile = false;
    std::optional<int> m_days;
};
