#include "screens/jurnal/student_tile.h"

#include "screens/jurnal/guruh_look.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr double kInitialSize = 17;
constexpr double kNameSize = 15;
constexpr double kDateSize = 12;
constexpr double kMarkSize = 12;
} // namespace

PupilAvatar::PupilAvatar(const Subscriber &student, int size, QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("pupilAvatar"));
    setFixedSize(size, size);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setFont(AppFonts::poppins(kInitialSize, 700));
    setText(nameInitial(student.firstName, QStringLiteral("?")));
}

void PupilAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
    painter.drawEllipse(QRectF(rect()));
    // White on the gradient in both themes, whatever the palette says.
    painter.setPen(AppAccent::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

QString pupilMark(const Subscriber &student)
{
    return student.isOffline ? QStringLiteral("Oflayn") : QStringLiteral("#") + student.userCode;
}

StudentTile::StudentTile(Subscriber student, QString guruhId,
                         std::function<QString(const DateTime &)> fmtDate, QWidget *parent)
    : QWidget(parent), m_student(std::move(student)), m_guruhId(std::move(guruhId))
{
    setObjectName(QStringLiteral("studentTile_") + m_student.id);
    setAccessibleName(m_student.fullName());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(new PupilAvatar(m_student, kAvatar, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("studentName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(AppFonts::poppins(kNameSize, 600));
    m_name->setText(m_student.fullName());
    auto *date = new QLabel(this);
    date->setObjectName(QStringLiteral("studentJoined"));
    date->setFont(AppFonts::poppins(kDateSize));
    setTextTone(date, TextTone::Secondary);
    date->setText(fmtDate ? fmtDate(m_student.joinedAt) : QString());
    texts->addWidget(m_name);
    texts->addWidget(date);
    row->addLayout(texts, 1);
    auto *mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("studentMark"));
    mark->setTextFormat(Qt::PlainText);
    mark->setFont(AppFonts::poppins(kMarkSize, 600));
    mark->setContentsMargins(8, 3, 8, 3);
    setTextTone(mark, m_student.isOffline ? TextTone::Secondary : TextTone::Accent);
    mark->setText(pupilMark(m_student));
    row->addWidget(mark);
}

void StudentTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(appColors(this).divider, 1));
    painter.setBrush(appColors(this).card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}
