/*
 * A widget for tests that writes the mouse, key, focus and capture events it receives to the
 * shared journal, under its own name, and answers input as its properties say. Its type must be
 * registered before a description that uses it is loaded.
 */
#include "game/core/probe_widget.h"

#include "engine/core/messages.h"
#include "engine/foundation/registry.h"
#include "game/core/game_fixture.h"
#include "widgets/core/window.h"

namespace glint::test {

const TWidgetProperties& TProbeWidget::ClassProperties()
{
    using W = TProbeWidget;
    using When = TSaveWhen;
    // Extends the base class's table. The last column is the default: a probe is enabled and
    // handles input unless told otherwise.
    static const TWidgetPropertyTable<W> table(&TSingleWidget::ClassProperties(),
                                               {
                                                   {{}, nullptr, nullptr, "tabstop", &W::m_tabStop, When::kNotDefault, false},
                                                   {{}, nullptr, nullptr, "enabled", &W::m_enabled, When::kNotDefault, true},
                                                   {{}, nullptr, nullptr, "handles", &W::m_handles, When::kNotDefault, true},
                                                   {{}, nullptr, nullptr, "captures", &W::m_captures, When::kNotDefault, false},
                                               });
    return table;
}

void TProbeWidget::Note(const std::string& event) { Journal().push_back(GetName() + "." + event); }

void TProbeWidget::CaptureLost() { Note("CaptureLost"); }
void TProbeWidget::FocusLost() { Note("FocusLost"); }
void TProbeWidget::FocusGot() { Note("FocusGot"); }

bool TProbeWidget::MouseEvent(uint32_t message, TPoint point, uintptr_t)
{
    Note("Mouse(" + std::to_string(message) + " " + std::to_string(point.x) + "," + std::to_string(point.y) + ")");
    IWindow* window = GetOwner() ? GetOwner()->GetWindow() : nullptr;
    // The event is noted first, whatever the capture setting. A probe without an owner or window
    // skips the capture but still answers.
    if (m_captures && window) {
        if (message == WM_LBUTTONDOWN) window->SetCapture(this);
        else if (message == WM_LBUTTONUP) window->ReleaseCapture();
    }
    return m_handles;
}

bool TProbeWidget::KeyEvent(uint32_t message, uintptr_t key, intptr_t)
{
    Note("Key(" + std::to_string(message) + "," + std::to_string(key) + ")");
    return m_handles;
}

void TProbeWidget::EndFrame(bool forceOld, bool forceNew)
{
    // Counted here and not journaled, so frames do not flood the event comparisons.
    ++endFrames;
    TSingleWidget::EndFrame(forceOld, forceNew);
}

void RegisterProbeWidget()
{
    // The check lets several fixtures call this in one process.
    if (!IsTypeKeyRegistered(TProbeWidget::kTypeKey)) RegisterTypeKey<TProbeWidget>();
}

} // namespace glint::test
