#pragma once

#include "widgets/page.h"

#include "async/task.h"

#include <optional>

class AvatarView;
class GradientButton;
class LinkButton;
class ModalLayer;
class QLineEdit;

// The first and last name and the photo of the teacher. The page hands the edit to the profile
// store in one call and waits for it: it closes on success and stays, with the edit, on failure.
class EditProfilScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 600;
    static constexpr int kAvatar = 110;
    // What the chosen picture is made before it is copied and sent.
    static constexpr int kPhotoSide = 512;
    static constexpr int kPhotoQuality = 80;

    explicit EditProfilScreen(QWidget *parent = nullptr);

    QLineEdit *firstNameEdit() const { return m_first; }
    QLineEdit *lastNameEdit() const { return m_last; }
    GradientButton *saveButton() const { return m_save; }
    LinkButton *barSaveButton() const { return m_barSave; }
    AvatarView *avatar() const { return m_avatar; }
    const std::optional<QString> &photo() const { return m_photo; }
    bool removesPhoto() const { return m_removePhoto; }

    ModalLayer *showPhotoOptions();
    Task<> pickFromGallery();
    Task<> save();

protected:
    void retranslate() override;

private:
    void showAvatar();
    void setSaving(bool saving);

    QLineEdit *m_first = nullptr;
    QLineEdit *m_last = nullptr;
    AvatarView *m_avatar = nullptr;
    LinkButton *m_change = nullptr;
    GradientButton *m_save = nullptr;
    LinkButton *m_barSave = nullptr;
    std::optional<QString> m_photo;
    // The photo the page opened with: sent again only when it is a local copy still to upload.
    std::optional<QString> m_openedPhoto;
    bool m_removePhoto = false;
    bool m_picking = false;
};
