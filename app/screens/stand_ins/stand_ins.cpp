#include "screens/stand_ins/stand_ins.h"

#include "widgets/app_bar.h"

ReklamaEditScreen::ReklamaEditScreen(Reklama ad, QWidget *parent)
    : StandInPage(QStringLiteral("ReklamaEditScreen"), ad.name, parent), ad(std::move(ad))
{
}

MarkazReklamaScreen::MarkazReklamaScreen(bool isSchool, QWidget *parent)
    : StandInPage(QStringLiteral("MarkazReklamaScreen"),
                  isSchool ? QStringLiteral("Maktab reklamasi") : QStringLiteral("O'quv markaz reklamasi"),
                  parent),
      isSchool(isSchool)
{
}

#define TOVREL_STAND_IN(Name, Title)                                                                         \
    Name::Name(QWidget *parent) : StandInPage(QStringLiteral(#Name), QStringLiteral(Title), parent)          \
    {                                                                                                        \
    }

TOVREL_STAND_IN(PdfImportScreen, "PDF qo'shish")
TOVREL_STAND_IN(OnlaynOlimpiadaOtkazishScreen, "Onlayn olimpiada o'tkazish")
TOVREL_STAND_IN(UygaVazifaBerishScreen, "Uyga vazifa berish")

#undef TOVREL_STAND_IN

ArifmetikaOlympiadMonitorScreen::ArifmetikaOlympiadMonitorScreen(QString assignmentId, QWidget *parent)
    : StandInPage(QStringLiteral("ArifmetikaOlympiadMonitorScreen"), QStringLiteral("Olimpiada"), parent),
      m_assignmentId(std::move(assignmentId))
{
}

LiveScanScreen::LiveScanScreen(ApiService::Json answerKey, std::optional<QString> studentId,
                               std::optional<QString> studentName, std::optional<QString> guruhId,
                               QWidget *parent)
    : StandInPage(QStringLiteral("LiveScanScreen"), studentName.value_or(json::textFormOf(answerKey, "name")),
                  parent),
      m_answerKey(std::move(answerKey)), m_studentId(std::move(studentId)), m_guruhId(std::move(guruhId))
{
}

QString LiveScanScreen::answerKeyId() const
{
    return json::textFormOf(m_answerKey, "id");
}
