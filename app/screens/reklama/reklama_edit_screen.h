#pragma once

#include "async/task.h"
#include "models/reklama.h"
#include "widgets/page.h"

#include <QList>

#include <optional>

class AppTextField;
class QAbstractButton;
class QuillRichField;
class TextController;

// Changes an advertisement the teacher placed: its texts, a centre's contacts, a content ad's
// promo code and discount, its audience and its days. Everything else of the record stays.
class ReklamaEditScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kSnackMs = 2000;
    static constexpr int kMaxDayChip = 3;

    explicit ReklamaEditScreen(Reklama ad, QWidget *parent = nullptr);
    ~ReklamaEditScreen() override;

    const Reklama &advertisement() const { return m_ad; }
    // "kontent" for an ad without a kind of its own.
    QString kind() const;
    // "Kontent reklamasi", "Kitob reklamasi" or "O'quv markaz reklamasi".
    QString badgeText() const;
    bool isCentre() const;

    // The first rule the edits break; none when they may be saved.
    std::optional<QString> validate() const;
    // The record as it would be saved.
    Reklama updated() const;
    std::optional<QString> audience() const { return m_audience; }
    std::optional<qint64> days() const { return m_muddatKun; }
    bool isSaving() const { return m_saving; }

    void chooseAudience(const QString &audience);
    void chooseDays(int days);
    void save();

protected:
    void retranslate() override;

private:
    Task<> runSave(Reklama record);
    void refresh();
    void snack(const QString &text);

    Reklama m_ad;
    AppTextField *m_name = nullptr;
    TextController *m_subtitle = nullptr;
    QuillRichField *m_subtitleField = nullptr;
    AppTextField *m_promo = nullptr;
    AppTextField *m_discount = nullptr;
    AppTextField *m_address = nullptr;
    AppTextField *m_phone = nullptr;
    AppTextField *m_telegram = nullptr;
    std::optional<QString> m_audience;
    std::optional<qint64> m_muddatKun;
    bool m_saving = false;

    QList<QAbstractButton *> m_audienceChips;
    QList<QAbstractButton *> m_dayChips;
    class SaveButton;
    SaveButton *m_saveButton = nullptr;
};
