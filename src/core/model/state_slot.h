#pragma once
// One group of the shared state as the subsystem that keeps it sees it: read it, or change it
// with one publish (the group's signal and its side effects, run by whoever made the slot).
#include <functional>
#include <utility>

template <typename T> class StateSlot {
public:
    StateSlot(T& state, std::function<void()> publish) : m_state(&state), m_publish(std::move(publish)) {}

    const T& get() const { return *m_state; }
    template <typename F> void edit(F&& f)
    {
        f(*m_state);
        m_publish();
    }

private:
    T* m_state;
    std::function<void()> m_publish;
};
