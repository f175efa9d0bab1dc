#pragma once
// The wait cursor over the whole application for as long as the object
// lives; the cursor shown before comes back when it goes. Does nothing when
// no GUI application exists (a command-line tool) or when told not to show.

namespace platform {

class WaitCursor {
public:
    explicit WaitCursor(bool show = true);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Whether this object put the wait cursor up.
    bool Shown() const { return m_shown; }

private:
    bool m_shown = false;
};

} // namespace platform
