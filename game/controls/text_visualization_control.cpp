/*
 * Shows the texts of a control's text children letter by letter. BuildLetters hides each text,
 * measures its characters and fills the letters group with letter and fade widgets, leaving the
 * state running and an end time on the control's clock. Update past that time, or MouseUp before
 * it, leads to FinishVizualization, which empties the group, shows the texts again and sends the
 * event. Without an attached letters group both building and finishing do nothing.
 */
#include "game/controls/text_visualization_control.h"

#include <exception>
#include <string>

#include "engine/foundation/log.h"
#include "engine/foundation/utf.h"
#include "engine/services/params.h"
#include "widgets/core/widget_events.h"
#include "widgets/core/widget_geometry.h"
#include "widgets/visual/text_widget.h"

namespace glint {

namespace {

constexpr std::string_view kTag = "controls";

} // namespace

const TWidgetProperties& TControlTextVizualization::ClassProperties()
{
    using W = TControlTextVizualization;
    using P = TPropertyAccess<W>;
    using When = TSaveWhen;
    // Time and state can only be read. "InitVizualization" can only be written, and the written
    // value is ignored: the write itself starts the build. The two delays have no property name,
    // just a stored attribute.
    static const TWidgetPropertyTable<W> table(
        &TControlWidget::ClassProperties(),
        {
            {"visualization_time", P::Get<&W::GetEndTime>},
            {"visualization_state", P::Get<&W::GetState>},
            {"InitVizualization", nullptr, [](W& w, const TVariant&) { w.BuildLetters(); }},
            {{}, nullptr, nullptr, "startdelaytime", &W::m_startDelay, When::kAlways, 0},
            {{}, nullptr, nullptr, "letterdelaytime", &W::m_letterDelay, When::kAlways, 0},
        });
    return table;
}

void TControlTextVizualization::Init()
{
    TControlWidget::Init();
    m_state = kIdle;
    m_endTime = 0;
}

void TControlTextVizualization::AttachParts() { m_letters = GetChild(TVariant("letters_group")); }

void TControlTextVizualization::ClearLetters()
{
    IWidgetCollection* letters = m_letters->GetWidgets();
    if (!letters) return;
    // Marks every letter first and removes them in one go after the loop, so no index shifts
    // during the walk.
    for (int i = 0; i < letters->GetCount(); ++i)
        if (const Ref<IWidget> letter = letters->GetWidgetByIndex(i)) letter->SetDead(true);
    letters->RemoveDead();
}

void TControlTextVizualization::BuildLetters()
{
    if (!m_letters || !m_letters->GetWidgets()) return;
    // Keeps the group alive until the build ends, even if DropParts resets m_letters meanwhile;
    // the reference to its collection depends on it.
    const Ref<IWidget> group = m_letters;
    IWidgetCollection& letters = *group->GetWidgets();
    try {
        ClearLetters();
        // The delay before the next letter starts, carried on from one text to the next. With a
        // start delay of 500 and a letter delay of 100, three letters start at 500, 600 and 700,
        // and 800 is left.
        int64_t end = m_startDelay;
        TWidgetCollection& children = *GetChildren();
        for (int position = 0; position < children.GetCount(); ++position) {
            const Ref<ITextWidget> text = Query<ITextWidget>(Ref<IWidget>(children.At(position)));
            if (!text) continue;
            group->SetVisible(true);
            m_state = kRunning;
            text->SetVisible(false);
            const std::u16string characters = Utf8ToUtf16(text->GetProperty("text").ToText());
            for (int32_t n = 1; n <= static_cast<int32_t>(characters.size()); ++n) {
                TRect rect;
                // A character without a rectangle gets no letter and takes no time in the
                // sequence.
                if (!text->GetCharRect(n, rect)) continue;
                const Ref<IParamCollection> params = NewParams();
                params->SetValue("name", TVariant(std::to_string(n)));
                params->SetValue("anchor_left", TVariant(std::to_string(rect.left)));
                params->SetValue("anchor_top", TVariant(std::to_string(rect.top)));
                params->SetValue("width", TVariant(std::to_string(int64_t{rect.right} - rect.left)));
                params->SetValue("height", TVariant(std::to_string(int64_t{rect.bottom} - rect.top)));
                params->SetValue("text", TVariant(""));
                const Ref<IWidget> letter = CreateWidgetFromFactory("vizualization_letter", params.Get());
                if (!letter) continue;
                letter->SetProperty("text_utf8", TVariant(Utf16ToUtf8(characters.substr(static_cast<std::size_t>(n - 1), 1))));
                // The fade widget is made from the same parameters, so it has the letter's
                // rectangle; just the name changes, for example to "appear_letter_0_3".
                params->SetValue("name",
                                 TVariant("appear_letter_" + std::to_string(position) + "_" + std::to_string(n)));
                if (const Ref<IWidget> appear = CreateWidgetFromFactory("transparent_widget", params.Get())) {
                    if (letters.AddWidget(appear)) {
                        appear->SetProperty("widget", TVariant(letter));
                        // The fade's clock starts below zero by the letter's delay: -600 for a
                        // letter due at 600.
                        appear->SetProperty("currenttime", TVariant(SaturatedInt32(-end)));
                        end += m_letterDelay;
                        // Done only once a fade was added. A letter without one keeps its look and
                        // does not use up a delay.
                        letter->SetTransparentLevel(0);
                    }
                }
                // Letters of a second text would take the names of the first one's.
                if (letters.Contains(letter->GetName()))
                    letter->SetName("letter_" + std::to_string(position) + "_" + std::to_string(n));
                (void)letters.AddWidget(letter);
            }
        }
        // The sum so far is relative, so the control's clock is added: 800 at clock 2000 gives
        // 2800. It already holds one letter delay after the last start.
        m_endTime = SaturatedInt32(end + GetCurrentTime());
    } catch (const std::exception& error) {
        // The end time keeps its former value here, so a control already set running finishes at
        // the first Update whose clock is past that value.
        LogError(kTag, "text visualisation \"" + GetName() + "\": the letters were not all made: " + error.what());
    }
}

void TControlTextVizualization::FinishVizualization()
{
    if (!m_letters) return;
    const Ref<IWidget> group = m_letters;
    m_state = kFinished;
    group->SetVisible(false);
    ClearLetters();
    TWidgetCollection& children = *GetChildren();
    for (int i = 0; i < children.GetCount(); ++i)
        if (const Ref<ITextWidget> text = Query<ITextWidget>(Ref<IWidget>(children.At(i)))) text->SetVisible(true);
    // Sent last, so that a handler finds the state finished, the group empty and the texts
    // visible.
    SendEvent(kEventTextFinished);
}

void TControlTextVizualization::Update(int32_t dt)
{
    TControlWidget::Update(dt);
    // The comparison is strict: with an end time of 2800 the control still runs at 2800 and
    // finishes at 2801 or later.
    if (m_state == kRunning && m_endTime < GetCurrentTime()) FinishVizualization();
}

// The first click cuts a run short, and later ones report a click on the finished text. An idle
// control leaves the click unhandled.
bool TControlTextVizualization::MouseUp(TPoint, uintptr_t, int)
{
    if (m_state == kRunning) {
        FinishVizualization();
        return true;
    }
    if (m_state == kFinished) {
        SendEvent(kEventTextClicked);
        return true;
    }
    return false;
}

} // namespace glint
