#pragma once

#include <QObject>
#include <QTest>

#include <functional>
#include <vector>

namespace tovrel::test {

// Test classes register themselves so that one executable runs every class of an area.
struct Registry {
    static std::vector<std::pair<const char *, std::function<QObject *()>>> &entries()
    {
        static std::vector<std::pair<const char *, std::function<QObject *()>>> list;
        return list;
    }
};

template <typename T> struct Registration {
    explicit Registration(const char *name)
    {
        Registry::entries().emplace_back(name, [] { return new T; });
    }
};

} // namespace tovrel::test

#define TOVREL_REGISTER_TEST(Class)                                                                          \
    static const tovrel::test::Registration<Class> tovrelRegistration##Class(#Class)

// A wait for a condition ends as soon as it holds; its bound only says when to give up. Qt's
// five seconds are too short on a loaded machine, where a reply and an animation can take longer.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 20000)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 20000)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 20000)
