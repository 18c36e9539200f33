#pragma once

#include "screens/profil/profil_parts.h"

#include "async/task.h"
#include <QPointer>

class ApiService;
class AppSwitch;
class GradientButton;
class ProfilState;
class ProgressRing;
class QLineEdit;

// The editing frame of the "About me" and contacts sheets: the fields scroll when the window is
// short, and "Saqlash" closes the sheet before the store is handed the values. A sheet closed in
// any other way saves nothing.
class ProfilEditSheet : public ProfilSheet {
    Q_OBJECT
public:
    static constexpr int kFieldHeight = 46;
    static constexpr int kFieldRadius = 12;

    ProfilEditSheet(QWidget *anchor, const QString &title);
    GradientButton *saveButton() const { return m_save; }

protected:
    QVBoxLayout *fields() const { return m_fields; }
    // A bold label above a field, with a switch at its right end when one is given.
    void addLabel(const QString &text, AppSwitch *toggle = nullptr);
    // A one-line field with its hint and a fixed text before the input.
    QLineEdit *addField(const QString &value, const QString &hint, const QString &prefix = {});
    // Reads the fields; runs once the sheet closed.
    virtual void save() = 0;

private:
    QVBoxLayout *m_fields = nullptr;
    GradientButton *m_save = nullptr;
};

// "Men haqimda": the five texts of the teacher's public profile.
class BioSheet : public ProfilEditSheet {
    Q_OBJECT
public:
    BioSheet(QWidget *anchor, ProfilState &state);
    QList<QLineEdit *> edits() const { return m_edits; }

protected:
    void save() override;

private:
    QPointer<QWidget> m_anchor;
    QPointer<ProfilState> m_state;
    QList<QLineEdit *> m_edits;
};

// "Aloqa ma'lumotlari": phone, Telegram, channel and Instagram, and which of phone and Telegram
// the profile shows; one of the two always stays shown.
class ContactSheet : public ProfilEditSheet {
    Q_OBJECT
public:
    ContactSheet(QWidget *anchor, ProfilState &state);
    QLineEdit *phoneEdit() const { return m_phone; }
    QLineEdit *telegramEdit() const { return m_telegram; }
    QLineEdit *channelEdit() const { return m_channel; }
    QLineEdit *instagramEdit() const { return m_instagram; }
    AppSwitch *phoneSwitch() const { return m_phoneSwitch; }
    AppSwitch *telegramSwitch() const { return m_telegramSwitch; }
    bool phoneVisible() const { return m_phoneVisible; }
    bool telegramVisible() const { return m_telegramVisible; }

protected:
    void save() override;

private:
    void setPhoneVisible(bool on);
    void setTelegramVisible(bool on);

    QPointer<QWidget> m_anchor;
    QPointer<ProfilState> m_state;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_telegram = nullptr;
    QLineEdit *m_channel = nullptr;
    QLineEdit *m_instagram = nullptr;
    AppSwitch *m_phoneSwitch = nullptr;
    AppSwitch *m_telegramSwitch = nullptr;
    bool m_phoneVisible = true;
    bool m_telegramVisible = true;
};

// "Ogohlantirishlar": the account's count in a badge, three segments and a line, then the list
// the backend gives. The count is the account's, whatever the list holds.
class WarningSheet : public ProfilSheet {
    Q_OBJECT
public:
    static constexpr int kSegments = 3;
    static constexpr int kSegmentHeight = 6;

    WarningSheet(QWidget *anchor, ApiService *api, qint64 count);
    // Red or not, segment by segment.
    QList<bool> segments() const;
    QLabel *countLine() const { return m_countLine; }
    bool isLoading() const { return m_loading; }
    // The texts and dates of the cards shown, in order.
    QStringList cardTexts() const;
    QStringList cardDates() const;
    QLabel *emptyLabel() const { return m_empty; }

private:
    Task<> load(ApiService *api);

    qint64 m_count;
    bool m_loading = true;
    QList<QWidget *> m_segments;
    QLabel *m_countLine = nullptr;
    ProgressRing *m_ring = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
    QList<QLabel *> m_texts;
    QList<QLabel *> m_dates;
};

namespace profile {

// The documents sheet: the offer agreement and four rows that open nothing yet.
ProfilSheet *showDocsSheet(QWidget *anchor);
// The blocked contents sheet, with its fixed card.
ProfilSheet *showBlockedSheet(QWidget *anchor);

} // namespace profile
