#pragma once

#include "models/guruh.h"
#include "screens/stand_ins/stand_in_page.h"

#include <optional>

// Gives one of the teacher's contents to the pupils of a group as homework.
class VazifaBerish : public StandInPage {
    Q_OBJECT
public:
    // The content counts as chosen in advance when both its type key and its id are given.
    explicit VazifaBerish(Guruh guruh, std::optional<QString> contentType = std::nullopt,
                          std::optional<QString> contentId = std::nullopt,
                          std::optional<QString> contentName = std::nullopt,
                          std::optional<QString> contentEmoji = std::nullopt, QWidget *parent = nullptr);
    const Guruh &guruh() const { return m_guruh; }
    bool isPreselected() const { return m_contentType && m_contentId; }

private:
    Guruh m_guruh;
    std::optional<QString> m_contentType;
    std::optional<QString> m_contentId;
    std::optional<QString> m_contentName;
    std::optional<QString> m_contentEmoji;
};
