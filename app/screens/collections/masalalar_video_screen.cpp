/*
 * Turns the general video lesson editor into one for a recorded solution by adding a list of
 * question blocks above the rest of its form. Each block moves through fixed states: editing,
 * locked, checking, then matches found or none, and saved, after which a new empty block follows.
 * The card's signals drive these moves, and each handler first checks the state it starts from. On
 * saving, the base class's record gets the joined question texts as its description, while the
 * written description goes into another field.
 */
#include "screens/collections/masalalar_video_screen.h"
#include "widgets/text_label.h"

#include "data/content_data_store.h"
#include "screens/contents/content_preview_screen.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "theme/app_theme.h"
#include "utils/rich_delta.h"
#include "utils/text_controller.h"
#include "widgets/app_icons.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kMasalalarVideoLabelSize = 13;
constexpr double kMasalalarVideoInfoSize = 12;
constexpr int kMasalalarVideoInfoRadius = 10;
constexpr double kInfoTint = 0.10;

// The blue note over the blocks.
class InfoStrip : public QWidget {
public:
    InfoStrip(const QString &text, QWidget *parent) : QWidget(parent)
    {
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(8);
        auto *icon = new IconView(AppIcon::Info, 18, TextTone::Primary, this);
        icon->setColor(AppAccent::blue);
        // Keeps the icon beside the first line when the text wraps.
        line->addWidget(icon, 0, Qt::AlignTop);
        auto *label = new TextLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("questionInfo"));
        label->setWordWrap(true);
        label->setFont(AppFonts::poppins(kMasalalarVideoInfoSize));
        line->addWidget(label, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::blue, kInfoTint));
        painter.drawRoundedRect(QRectF(rect()), kMasalalarVideoInfoRadius, kMasalalarVideoInfoRadius);
    }
};

} // namespace

// One question with its state and its card. The screen owns these structs through m_blocks, while
// the controller and the card are Qt objects with parents of their own.
struct MasalalarVideoScreen::SavolBlock {
    TextController *text = nullptr;
    BlockStatus status = BlockStatus::editing;
    QList<MasalaMatch> matches;
    SavolBlockCard *card = nullptr;
};

// Called while the base class's arguments are being built, before the screen exists, so it must
// not touch any member.
VideoDarsQoshishScreen::Flavour MasalalarVideoScreen::solutionFlavour()
{
    Flavour flavour;
    flavour.newTitle = QStringLiteral("Video ishlanish qo'shish");
    flavour.editTitle = QStringLiteral("Video ishlanishni tahrirlash");
    flavour.linkHeading = QStringLiteral("YouTube havolasi *");
    flavour.descriptionHint =
        QStringLiteral("Video haqida batafsil yozing:\n- qaysi mavzu ishlanmoqda\n- qaysi "
                       "usul qo'llanilgan\n- qaysi sinf/daraja uchun...");
    flavour.lockLinkForFile = false;
    flavour.checkPaidOnly = false;
    flavour.coverFromFrame = false;
    flavour.rulesWhenEditing = false;
    flavour.savedBadge = false;
    flavour.chaptersLast = true;
    return flavour;
}

MasalalarVideoScreen::MasalalarVideoScreen(std::optional<VideoLesson> existingVideo, ApiService &api,
                                           bool isPaid, QWidget *parent)
    : VideoDarsQoshishScreen(solutionFlavour(), std::move(existingVideo), api, isPaid, parent)
{
    setObjectName(QStringLiteral("MasalalarVideoScreen"));
    QWidget *host = columnWidget();
    auto *heading = new TextLabel(QStringLiteral("Savol(lar) matni"), host);
    heading->setFont(AppFonts::poppins(kMasalalarVideoLabelSize, 600));
    setTextTone(heading, TextTone::Secondary);
    extraSlot()->addWidget(heading);
    extraSlot()->addWidget(new InfoStrip(
        QStringLiteral("Savol(lar) matnini kiriting — foydalanuvchilar qidiruv orqali topishi mumkin"),
        host));
    m_blockColumn = new QVBoxLayout;
    m_blockColumn->setSpacing(kBlockGap);
    extraSlot()->addLayout(m_blockColumn);
    addBlock();
    // The constructor's parameter of the same name has been moved into the base class, so the
    // video is read through the accessor. completeRecord stores the written description in
    // videoDescription, and here it returns to its field.
    if (this->existingVideo())
        descriptionController()->setText(this->existingVideo()->videoDescription);
    refresh();
}

MasalalarVideoScreen::~MasalalarVideoScreen()
{
    // The structs aren't Qt objects, so no parent frees them.
    qDeleteAll(m_blocks);
}

Task<std::optional<VideoLesson>> MasalalarVideoScreen::open(QWidget *opener,
                                                            std::optional<VideoLesson> existingVideo,
                                                            ApiService &api, bool isPaid)
{
    // The video is moved out of the lambda when the screen is made, so the factory serves for one
    // call only. The api is held by reference and must outlive the screen.
    return pushEditor(opener, [existingVideo = std::move(existingVideo), &api, isPaid]() mutable {
        return new MasalalarVideoScreen(std::move(existingVideo), api, isPaid);
    });
}

QString MasalalarVideoScreen::plainTextOf(const QString &text)
{
    return deltaTextOrPlain(text);
}

// Joins the texts of all blocks whatever their state, so a question that was never locked or
// checked is saved too. Empty blocks are skipped: "A", "" and "B" give A and B with one blank line
// between them.
QString MasalalarVideoScreen::questionPlainText() const
{
    QStringList parts;
    for (const SavolBlock *block : m_blocks) {
        const QString plain = plainTextOf(block->text->text());
        if (!plain.isEmpty())
            parts << plain;
    }
    return parts.join(QStringLiteral("\n\n"));
}

bool MasalalarVideoScreen::hasValidQuestion() const
{
    // The minimum applies to the joined text and not to each block.
    return questionPlainText().size() >= kMinQuestionLength;
}

BlockStatus MasalalarVideoScreen::blockStatus(int index) const
{
    return m_blocks.at(index)->status;
}

TextController *MasalalarVideoScreen::blockText(int index) const
{
    return m_blocks.at(index)->text;
}

SavolBlockCard *MasalalarVideoScreen::blockCard(int index) const
{
    return m_blocks.at(index)->card;
}

void MasalalarVideoScreen::addBlock()
{
    auto *block = new SavolBlock;
    block->text = new TextController(QString(), this);
    const QString hint =
        m_blocks.isEmpty()
            ? QStringLiteral("Masalan: 20 g CaCO₃ parchalanganda qancha litr CO₂ ajraladi? (SHT da)")
            : QStringLiteral("Keyingi savol matnini yozing...");
    // Taken before the block is appended, so it is the block's own position. The handlers below
    // capture it, which holds only while blocks are added at the end and none is removed or moved.
    const int index = int(m_blocks.size());
    m_blocks << block;
    // All the questions stored earlier come back as one plain text in the first block; the field
    // reads its controller once, when it is made.
    if (index == 0 && existingVideo())
        block->text->setText(existingVideo()->description);
    block->card = new SavolBlockCard(block->text, hint, columnWidget());
    block->card->setObjectName(QStringLiteral("savolBlock%1").arg(index));
    connect(block->card, &SavolBlockCard::lockRequested, this, [this, index] { lockBlock(index); });
    connect(block->card, &SavolBlockCard::checkRequested, this, [this, index] { checkSimilar(index); });
    connect(block->card, &SavolBlockCard::confirmRequested, this, [this, index] { confirmSaveBlock(index); });
    connect(block->card, &SavolBlockCard::openRequested, this,
            [this](const QString &id) { openForeignContent(id); });
    m_blockColumn->addWidget(block->card);
}

void MasalalarVideoScreen::showBlock(int index)
{
    SavolBlock *block = m_blocks.at(index);
    block->card->setState(block->status, block->matches);
}

void MasalalarVideoScreen::lockBlock(int index)
{
    // value() gives a null pointer for an index outside the list, where at() would not allow it. A
    // block with no text can't be locked.
    SavolBlock *block = m_blocks.value(index);
    if (!block || block->status != BlockStatus::editing || plainTextOf(block->text->text()).isEmpty())
        return;
    block->status = BlockStatus::locked;
    showBlock(index);
}

Task<> MasalalarVideoScreen::checkSimilar(int index)
{
    SavolBlock *block = m_blocks.value(index);
    if (!block || block->status != BlockStatus::locked)
        co_return;
    QPointer<MasalalarVideoScreen> self(this);
    // Set before the wait, so a second request for the same block fails the state test above and
    // doesn't start another check.
    block->status = BlockStatus::checking;
    showBlock(index);
    QList<MasalaMatch> matches;
    // The error is kept and handled below, so that one test of self covers both outcomes before
    // anything of the screen is used.
    std::exception_ptr failure;
    try {
        matches =
            MasalaMatch::listFromJson(co_await api().checkSimilarMasala(plainTextOf(block->text->text())));
    } catch (...) {
        failure = std::current_exception();
    }
    // The destructor frees the blocks, so `block` may be used again only once the screen is known
    // to exist.
    if (!self)
        co_return;
    if (failure) {
        // Back to locked and not to editing, so the check can be tried again with the same text.
        block->status = BlockStatus::locked;
        showBlock(index);
        showMsg(QStringLiteral("Tekshirishda xatolik: ") + errorText(failure));
        co_return;
    }
    block->matches = matches;
    block->status = matches.isEmpty() ? BlockStatus::noMatches : BlockStatus::foundMatches;
    showBlock(index);
}

void MasalalarVideoScreen::confirmSaveBlock(int index)
{
    SavolBlock *block = m_blocks.value(index);
    // Found matches don't prevent saving; the check only has to have finished.
    if (!block || (block->status != BlockStatus::foundMatches && block->status != BlockStatus::noMatches))
        return;
    block->status = BlockStatus::saved;
    showBlock(index);
    addBlock();
}

// The id is taken by value because the signal's reference may be gone by the time the answer
// arrives.
Task<> MasalalarVideoScreen::openForeignContent(QString contentId)
{
    QPointer<MasalalarVideoScreen> self(this);
    std::optional<ForeignMasalaContent> content;
    std::exception_ptr failure;
    try {
        content =
            ForeignMasalaContent::fromJson(contentId, co_await api().getForeignMasalaContent(contentId));
        // Stored before the preview is pushed, and even if this screen was closed during the wait.
        // A failure here ends in the same message as a failed request.
        ContentDataStore::saveMavzular(contentId, content->entries);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        showMsg(QStringLiteral("Kontentni ochib bo'lmadi: ") + errorText(failure));
        co_return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new ContentPreviewScreen(content->display));
}

// No value lets the save go on; a text is the reason for refusing it.
std::optional<QString> MasalalarVideoScreen::refuseSave() const
{
    if (hasValidQuestion())
        return std::nullopt;
    return QStringLiteral("Savol(lar) matnini yozish shart, bu kontentingizni ommalashtiradi. O'quvchilar "
                          "savollarni matni orqali qidiradilar");
}

void MasalalarVideoScreen::completeRecord(VideoLesson &video) const
{
    // An edited video keeps its id, so only a new one is given one here.
    if (!existingVideo())
        video.id = VideoLesson::newSolutionId();
    // Must come before the next line, which overwrites the description with the questions; in the
    // other order the written description would be lost.
    video.videoDescription = video.description;
    video.description = questionPlainText();
    video.hashtags.clear();
    QList<VideoChapter> kept;
    // Chapters without a time are dropped, and those kept are copied with their time and title
    // trimmed.
    for (const VideoChapter &chapter : std::as_const(video.chapters))
        if (!chapter.time.isEmpty())
            kept << VideoChapter{chapter.time.trimmed(), chapter.title.trimmed()};
    video.chapters = kept;
}
