#pragma once

#include <QObject>
#include <QString>

// A text that a screen owns and hands to an input, which keeps it up to date; the screen stores
// it. Setting the same text again notifies nobody.
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(const QString &text = QString(), QObject *parent = nullptr)
        : QObject(parent), m_text(text)
    {
    }

    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        emit changed();
    }

signals:
    void changed();

private:
    QString m_text;
};
