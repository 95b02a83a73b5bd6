/*
 * Plays the screen for a widget tree: Frame drives the root down through advance and report, and
 * the rectangles widgets post come back through InvalidateRect. Capture and focus are held by
 * reference, and their old holder is told before it is replaced.
 */
#include "test_screen.h"

#include <algorithm>


namespace glint::test {

TTestScreen::TTestScreen() : m_ownEngine(Create<TEngine>()), m_engine(m_ownEngine.Get()) { SetName("screen"); }

TTestScreen::~TTestScreen()
{
    // The root may outlive the screen through other references, so it must not keep a dead owner.
    if (m_root) m_root->Detach();
}

void TTestScreen::SetRoot(Ref<IWidget> root)
{
    if (m_root) m_root->Detach();
    m_root = std::move(root);
    if (m_root) m_root->SetOwner(this);
}

void TTestScreen::Frame(int32_t dt)
{
    if (!m_root) return;
    // A reference of its own keeps the root alive if Advance replaces it on the screen.
    const Ref<IWidget> root = m_root;
    root->Advance(dt);
    root->EndFrame(false, false);
}

Ref<IWidget> TTestScreen::CreateWidgetFromFactory(std::string_view name, IParamCollection*)
{
    factoryRequests.emplace_back(name);
    return nullptr;
}

Ref<IWidget> TTestScreen::FindWidget(std::string_view path) { return m_root ? m_root->FindWidget(path) : nullptr; }

void TTestScreen::InvalidateRect(const TRect& rect)
{
    posted.push_back(rect);
    if (!m_backBuffer) return;
    const int32_t width = m_backBuffer->GetWidth();
    const int32_t height = m_backBuffer->GetHeight();
    // A rectangle starting exactly at the right or bottom edge passes this test, but clamps to an
    // empty one and is dropped below.
    if (rect.left > width || rect.top > height || rect.right <= 0 || rect.bottom <= 0) return;
    const TRect clamped{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                        std::min(rect.bottom, height)};
    if (!clamped.IsEmpty()) m_backBuffer->AddDirtyRect(clamped);
}

void TTestScreen::SetCapture(IWidget* widget)
{
    if (m_capture) m_capture->CaptureLost();
    m_capture = Ref<IWidget>(widget);
}

void TTestScreen::ReleaseCapture()
{
    if (m_capture) m_capture->CaptureLost();
    m_capture.Reset();
}

void TTestScreen::SetFocus(IWidget* widget)
{
    if (m_focus) m_focus->FocusLost();
    m_focus = Ref<IWidget>(widget);
    if (m_focus) m_focus->FocusGot();
}

void TTestScreen::KillFocus()
{
    if (m_focus) m_focus->FocusLost();
    m_focus.Reset();
}

void TTestScreen::ClearCaptureAndFocus()
{
    // Unlike ReleaseCapture and KillFocus, this tells the holders nothing.
    m_capture.Reset();
    m_focus.Reset();
    if (m_root) m_root->Invalidate();
}

Ref<IWidget> TTestScreen::WidgetAt(TPoint point) { return m_root ? m_root->WidgetAt(point) : nullptr; }

} // namespace glint::test
