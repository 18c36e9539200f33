#pragma once

#include "async/task.h"
#include "models/article.h"
#include "widgets/page.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ChemTextField;
class GradientButton;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QSlider;
class QVBoxLayout;
class TextController;

// The editor of an article or post: a title and an ordered list of text and picture blocks. A new
// article without one, else the article to edit. Saving asks for the save type and then adds or
// updates the article through the article store.
class MaqolaQoshishScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 820;
    // Pictures enter the article re-encoded, at most this long on their longest edge.
    static constexpr int kPictureEdge = 2048;
    static constexpr int kPictureQuality = 80;
    // A picked file, and a block's decoded value, read at most this long.
    static constexpr qint64 kMaxPictureBytes = 48ll * 1024 * 1024;
    // The share of the available width a picture takes, in steps of 0.05.
    static constexpr double kMinShare = 0.35;
    static constexpr double kMaxShare = 1.0;
    static constexpr int kShareSteps = 13;

    explicit MaqolaQoshishScreen(std::optional<Article> article = std::nullopt, QWidget *parent = nullptr);
    ~MaqolaQoshishScreen() override;

    // The article being edited; none for a new one.
    std::optional<Article> article;

    bool isEdit() const { return article.has_value(); }

    // What the screen holds now, every text block included as its field holds it.
    QList<ArticleBlock> blocks() const;
    // The blocks as they are saved: pictures as they are, text blocks only when they hold text.
    QList<ArticleBlock> collectBlocks() const;
    int activeBlock() const { return m_active; }

    QLineEdit *titleEdit() const { return m_title; }
    GradientButton *saveButton() const { return m_save; }
    QAbstractButton *addImageButton() const { return m_addImage; }
    // The field of a text block, the slider and delete button of a picture block; null for a
    // block of the other type.
    ChemTextField *textField(int index) const;
    QSlider *widthSlider(int index) const;
    QAbstractButton *deleteButton(int index) const;
    // The picture a block shows once decoded; null while decoding or when it cannot be decoded.
    QImage picture(int index) const;
    // Whether a picture block shows the broken-picture box.
    bool showsBroken(int index) const;

    // A text block with nothing but blanks and line breaks, and no embeds, holds no text.
    static bool isBlankText(const QString &stored);
    // Where a new picture goes: after the active block, else at the end.
    static int insertionIndex(int blockCount, int activeIndex);

    Task<> addImage();
    Task<> save();

protected:
    void retranslate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct BlockEdit;
    class PictureBlock;

    void insertBlock(int index, std::unique_ptr<BlockEdit> block);
    std::unique_ptr<BlockEdit> newTextBlock(const QString &value);
    std::unique_ptr<BlockEdit> newImageBlock(const QString &value, double width);
    void removeBlock(int key);
    int indexOfKey(int key) const;
    Task<std::optional<QString>> pickImageBase64();
    Task<> persist(QString status, std::optional<QDate> day, QList<ArticleBlock> blocks);
    void showMessage(const QString &text, bool error);

    std::vector<std::unique_ptr<BlockEdit>> m_blocks;
    int m_active = 0;
    int m_nextKey = 1;
    bool m_picking = false;
    QLineEdit *m_title = nullptr;
    GradientButton *m_save = nullptr;
    QAbstractButton *m_addImage = nullptr;
    QVBoxLayout *m_blockColumn = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_textLabel = nullptr;
};
