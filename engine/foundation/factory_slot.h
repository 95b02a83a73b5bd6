// A program-wide place for the factory of one platform service (the window, the audio
// device): the program installs the real one before the engine starts, tests a headless one,
// and the engine creates through it without knowing which it gets.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace glint {

template <class Service>
class TFactorySlot {
public:
    using Factory = std::function<std::unique_ptr<Service>()>;

    // Installs the factory and returns the previous one (an empty function removes it).
    static Factory Set(Factory factory) { return std::exchange(Slot(), std::move(factory)); }
    // A new service from the installed factory; nothing when none is installed.
    static std::unique_ptr<Service> Create()
    {
        const Factory& factory = Slot();
        return factory ? factory() : nullptr;
    }

private:
    static Factory& Slot()
    {
        static Factory factory;
        return factory;
    }
};

} // namespace glint
