// The window tests reach widgets and actions by their object names, as the windows keep them private.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

// The child of window with that object name and type; throws (a failed test) when there is none.
template <class T> T* Named(const QObject& window, const char* name) {
    T* part = window.findChild<T*>(QString::fromLatin1(name));
    if (part == nullptr)
        throw std::runtime_error(std::string("no child named ") + name);
    return part;
}

template <class T> T* Named(const QObject* window, const char* name) {
    return Named<T>(*window, name);
}

template <class T, class TWindow> T* Named(const std::unique_ptr<TWindow>& window, const char* name) {
    return Named<T>(*window, name);
}
