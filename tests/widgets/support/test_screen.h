// The top of a widget tree in tests: a screen-like IWidgetOwner and IWindow that keeps the
// root widget, records the dirty rectangles posted to it and adds them, clamped to the screen
// as the engine does, to a back buffer's dirty region. Snapshots get their surfaces from an
// engine object that is never started.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/surface/surface.h"
#include "widgets/core/widget.h"
#include "widgets/core/window.h"

namespace glint::test {

class TTestScreen : public TPropertyObject, public virtual IWidgetOwner, public virtual IWindow {
public:
    TTestScreen();
    ~TTestScreen() override;

    // The root widget becomes this screen's child; the previous one is detached.
    void SetRoot(Ref<IWidget> root);
    IWidget* GetRoot() const { return m_root.Get(); }
    // A back buffer of that size (no alpha) whose dirty region the posted rectangles fill.
    void SetBackBuffer(Ref<TSurface> backBuffer) { m_backBuffer = std::move(backBuffer); }
    TSurface* GetBackBuffer() const { return m_backBuffer.Get(); }
    // Nothing makes GetEngine answer nothing (snapshots then fail as they do without engine).
    void SetEngine(IEngine* engine) { m_engine = engine; }

    // One frame of a screen: the root advances and reports.
    void Frame(int32_t dt);

    std::vector<TRect> posted;        // every InvalidateRect, in order
    std::vector<std::string> factoryRequests;

    // --- IWidgetOwner
    IEngine* GetEngine() override { return m_engine; }
    IWindow* GetWindow() override { return this; }
    IEventHandler* GetEventHandler() override { return nullptr; }
    TPoint ScreenToClient(TPoint point) override { return point; }
    Ref<IWidget> CreateWidgetFromFactory(std::string_view name, IParamCollection* params) override;
    Ref<IWidget> FindWidget(std::string_view path) override;
    std::string GetPath() override { return GetName(); }
    void InvalidateRect(const TRect& rect) override;

    // --- IWindow
    void SetCapture(IWidget* widget) override;
    void ReleaseCapture() override;
    Ref<IWidget> GetCapture() override { return m_capture; }
    void SetFocus(IWidget* widget) override;
    void KillFocus() override;
    Ref<IWidget> GetFocus() override { return m_focus; }
    IWidgetCollection* GetWidgets() override { return m_root ? m_root->GetWidgets() : nullptr; }
    void ClearCaptureAndFocus() override;
    Ref<IWidget> WidgetAt(TPoint point) override;
    // This screen keeps no cues of its own.
    AudioHandle PlaySound(std::string_view) override { return kNoAudioHandle; }
    void StopSound(std::string_view) override {}

private:
    Ref<TEngine> m_ownEngine; // answers CreateSurface; never initialized
    IEngine* m_engine = nullptr;
    Ref<IWidget> m_root;
    Ref<TSurface> m_backBuffer;
    Ref<IWidget> m_capture;
    Ref<IWidget> m_focus;
};

} // namespace glint::test
