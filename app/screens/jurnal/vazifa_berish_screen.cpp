#include "screens/jurnal/vazifa_berish_screen.h"

VazifaBerish::VazifaBerish(Guruh guruh, std::optional<QString> contentType, std::optional<QString> contentId,
                           std::optional<QString> contentName, std::optional<QString> contentEmoji,
                           QWidget *parent)
    : StandInPage(QStringLiteral("VazifaBerish"), QStringLiteral("Vazifa berish"), parent),
      m_guruh(std::move(guruh)), m_contentType(std::move(contentType)), m_contentId(std::move(contentId)),
      m_contentName(std::move(contentName)), m_contentEmoji(std::move(contentEmoji))
{
}
