#pragma once

#include "models/masala_search.h"
#include "screens/collections/savol_block_card.h"
#include "screens/video/video_dars_qoshish_screen.h"

#include <QList>
#include <QString>

// The video solution of one topic or subtopic of a problem collection: the video editor in its
// solution flavour, with the texts of the problems the video solves as question blocks that can be
// compared with problems already on the platform. Their joined plain text becomes the record's
// description, which pupils search.
class MasalalarVideoScreen : public VideoDarsQoshishScreen {
    Q_OBJECT
public:
    // The question text a solution needs at least.
    static constexpr int kMinQuestionLength = 10;
    static constexpr int kBlockGap = 10;

    MasalalarVideoScreen(std::optional<VideoLesson> existingVideo, ApiService &api, bool isPaid,
                         QWidget *parent = nullptr);
    ~MasalalarVideoScreen() override;

    static Flavour solutionFlavour();
    // Pushes the editor over `opener` and completes with the saved solution, or nothing.
    static Task<std::optional<VideoLesson>> open(QWidget *opener, std::optional<VideoLesson> existingVideo,
                                                 ApiService &api, bool isPaid);

    // What one block says without formats or formulas.
    static QString plainTextOf(const QString &text);
    // Every block's plain text in order, empty ones left out, a blank line between.
    QString questionPlainText() const;
    bool hasValidQuestion() const;

    int blockCount() const { return int(m_blocks.size()); }
    BlockStatus blockStatus(int index) const;
    TextController *blockText(int index) const;
    SavolBlockCard *blockCard(int index) const;

    void lockBlock(int index);
    Task<> checkSimilar(int index);
    void confirmSaveBlock(int index);
    Task<> openForeignContent(QString contentId);

protected:
    std::optional<QString> refuseSave() const override;
    void completeRecord(VideoLesson &video) const override;

private:
    struct SavolBlock;
    void addBlock();
    void showBlock(int index);

    QVBoxLayout *m_blockColumn = nullptr;
    QList<SavolBlock *> m_blocks;
};
