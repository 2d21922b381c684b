#pragma once
// The windows' controls as the tests reach them: by their object names, which
// are the names the forms give them.
#include <stdexcept>
#include <string>

#include <QObject>
#include <QString>

namespace harness {

// The root's descendant of that type and name; a missing one throws, so that a
// renamed control fails the test instead of passing it unseen.
template <class T>
T* Child(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found) throw std::runtime_error(std::string("no child ") + name);
    return found;
}

}  // namespace harness
