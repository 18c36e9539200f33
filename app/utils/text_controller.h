#pragma once

#include <QObject>
#include <QString>

// A text value that a form owns and hands to a field: the field reads it, writes every change back
// and follows changes the form makes.
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QString text = {}, QObject *parent = nullptr)
        : QObject(parent), m_text(std::move(text))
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
