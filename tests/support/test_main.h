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
