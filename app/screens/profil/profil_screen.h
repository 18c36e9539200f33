/*
 * Declares a page that is put together from child widgets and keeps a raw pointer to each one it
 * needs later. The inline accessors hand out those same pointers, so code outside the class can
 * read a label or press a row without searching the widget tree. The show functions are the other
 * way in: each opens one layer and returns it, which lets the caller go on working with it.
 */
#pragma once

#include "widgets/page.h"

#include <QPointer>

// Names are enough here because the class holds and returns these types by pointer. Code that
// calls into one of the widgets has to include that widget's own header.
class AppSwitch;
class AvatarView;
class ChipButton;
class IconView;
class MenuRow;
class MiniActionPill;
class ModalLayer;
class OutlineButton;
class ProfilInfoCard;
class ProfilMenuItem;
class QAbstractButton;
class QLabel;
class SecuritySheet;
class TelegramLinkCard;
class TelegramLinker;

// The sixth tab: the teacher's profile. It keeps no state of its own; what it shows comes from the
// stores and the process-wide switches, and each action opens a sheet, a dialog or a page.
class ProfilScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 800;
    static constexpr int kAvatar = 96;

    explicit ProfilScreen(QWidget *parent = nullptr);

    // Defined out of line, unlike the accessors below: the row members have types that are only
    // forward declared here, and turning such a pointer into a QAbstractButton pointer needs the
    // full class.
    QAbstractButton *languageRow() const;
    QAbstractButton *darkModeRow() const;
    AppSwitch *darkModeSwitch() const { return m_darkSwitch; }
    OutlineButton *logoutButton() const { return m_logout; }
    IconView *languageChevron() const { return m_chevron; }

    // The accessors lend the pointer and nothing more: callers must not delete the widget, nor
    // keep the pointer longer than the screen lives.
    AvatarView *avatar() const { return m_avatar; }
    ChipButton *editButton() const { return m_edit; }
    QAbstractButton *idPill() const { return m_idPill; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *subscriberFigure() const { return m_subscribers; }
    QLabel *contentFigure() const { return m_contents; }
    ProfilInfoCard *aboutCard() const { return m_about; }
    ProfilInfoCard *contactCard() const { return m_contact; }
    QLabel *specializationLine() const { return m_specLine; }
    MiniActionPill *specializationButton() const { return m_specChange; }
    ProfilMenuItem *promoRow() const { return m_promo; }
    ProfilMenuItem *warningsRow() const { return m_warnings; }
    ProfilMenuItem *blockedRow() const { return m_blocked; }
    ProfilMenuItem *docsRow() const { return m_docs; }
    ProfilMenuItem *securityRow() const { return m_security; }

    // The sheets, each over this tab; they return the sheet opened.
    ModalLayer *showBioSheet();
    ModalLayer *showContactSheet();
    ModalLayer *showWarningSheet();
    ModalLayer *showAvatarPreview();
    SecuritySheet *showSecuritySheet();
    // Not const and not inline, unlike the two card accessors next to it, and m_linker starts out
    // null.
    TelegramLinker *telegramLinker();
    TelegramLinkCard *supportCard() const { return m_supportCard; }
    TelegramLinkCard *desktopCard() const { return m_desktopCard; }

protected:
    void retranslate() override;

private:
    QWidget *buildHeader();
    QWidget *buildSpecializationCard();
    void refresh();
    void confirmLogout();
    void changeSpecialization();
    void copyShortCode();

    // Each pointer starts as null, so an accessor returns null until the matching widget has been
    // built.
    AvatarView *m_avatar = nullptr;
    ChipButton *m_edit = nullptr;
    QLabel *m_name = nullptr;
    QAbstractButton *m_idPill = nullptr;
    QLabel *m_idText = nullptr;
    QLabel *m_subscribers = nullptr;
    QLabel *m_subscribersCaption = nullptr;
    QLabel *m_contents = nullptr;
    QLabel *m_contentsCaption = nullptr;
    // The one member held by value; the others are pointers to widgets or helpers.
    QString m_shortCode;

    MenuRow *m_languageRow = nullptr;
    QLabel *m_languageValue = nullptr;
    IconView *m_chevron = nullptr;
    ProfilInfoCard *m_about = nullptr;
    ProfilInfoCard *m_contact = nullptr;
    QWidget *m_specCard = nullptr;
    IconView *m_specIcon = nullptr;
    QLabel *m_specLine = nullptr;
    MiniActionPill *m_specChange = nullptr;
    ProfilMenuItem *m_promo = nullptr;
    QLabel *m_promoBadge = nullptr;
    ProfilMenuItem *m_warnings = nullptr;
    QLabel *m_warningBadge = nullptr;
    ProfilMenuItem *m_blocked = nullptr;
    ProfilMenuItem *m_docs = nullptr;
    ProfilMenuItem *m_security = nullptr;
    TelegramLinkCard *m_supportCard = nullptr;
    TelegramLinkCard *m_desktopCard = nullptr;
    TelegramLinker *m_linker = nullptr;
    ProfilMenuItem *m_darkRow = nullptr;
    AppSwitch *m_darkSwitch = nullptr;
    OutlineButton *m_logout = nullptr;
};
