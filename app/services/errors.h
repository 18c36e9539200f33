#pragma once

#include <QString>

#include <exception>
#include <string>

// Every failure that crosses the backend client is one of these; `text()` is what users see.
class AppError : public std::exception {
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_what(m_message.toStdString()) {}
    const QString &message() const { return m_message; }
    virtual QString text() const = 0;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// A reply outside 200..299.
class ApiException : public AppError {
public:
    ApiException(int statusCode, QString message) : AppError(std::move(message)), statusCode(statusCode) {}
    QString text() const override
    {
        return QStringLiteral("ApiException(%1): %2").arg(statusCode).arg(message());
    }
    int statusCode;
};

// The plain error of the operations that report only a fixed text and the status.
class PlainError : public AppError {
public:
    using AppError::AppError;
    QString text() const override { return QStringLiteral("Exception: ") + message(); }
};

// A reply that is not valid JSON.
class FormatError : public AppError {
public:
    using AppError::AppError;
    QString text() const override { return QStringLiteral("FormatException: ") + message(); }
};

// A reply or record of another shape than promised.
class TypeError : public AppError {
public:
    using AppError::AppError;
    QString text() const override { return QStringLiteral("TypeError: ") + message(); }
};

// No connection, name resolution, refused or broken connection, certificate errors.
class TransportError : public AppError {
public:
    using AppError::AppError;
    QString text() const override { return QStringLiteral("ClientException: ") + message(); }
};

// A caller's value that no request may carry, such as an id that would climb the path.
class ArgumentError : public AppError {
public:
    using AppError::AppError;
    QString text() const override { return QStringLiteral("Invalid argument(s): ") + message(); }
};

// The text a caller shows for a caught failure: an AppError's own text, "Exception: " and the
// message for any other exception, and "Exception" for anything else.
inline QString errorText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.text();
    } catch (const std::exception &error) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Exception");
    }
}
