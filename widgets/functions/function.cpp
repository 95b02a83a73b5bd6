/*
 * Carries functions through set-up, preparation, calculation and teardown, and keeps the
 * collections and child lists they nest in. SetOwner, Prepare, Calculate and Detach each take the
 * busy mark and hand over to a Do method that subclasses extend. Set-up runs from parent to child,
 * because a child's cells link into cells the parent must already have; teardown runs the other
 * way. The selectors at the end calculate a single child instead of them all.
 */
#include "widgets/functions/function.h"

#include "engine/foundation/log.h"
#include "engine/services/attributes.h"

namespace glint {

namespace {
constexpr std::string_view kTag = "functions";
} // namespace

// Marks the function busy for one framed call; a call that finds it busy already is a cycle.
class TFunction::BusyScope {
public:
    // The flag is read in the initializer, before the body sets it; read afterwards, it would make
    // each call look like a cycle.
    explicit BusyScope(TFunction& function) : m_function(function), m_entered(!function.m_busy)
    {
        m_function.m_busy = true;
    }
    ~BusyScope()
    {
        // A nested call leaves the mark alone, so the function stays busy until the outermost call
        // ends.
        if (m_entered) m_function.m_busy = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    bool Entered() const { return m_entered; }

private:
    TFunction& m_function;
    bool m_entered;
};

// --- TFunction ----------------------------------------------------------------------------------

void TFunction::Init()
{
    TPersistObject::Init();
    SetTagName("function");
    m_space = Create<TParamSpace>();
}

void TFunction::SetOwner(IFunctionOwner* owner)
{
    BusyScope busy(*this);
    if (!busy.Entered()) {
        Fail("it contains itself");
        return;
    }
    // Cleared before the set-up and not after it, so that a cycle found inside DoSetOwner leaves
    // the function idle.
    m_idle = false;
    DoSetOwner(owner);
}

void TFunction::Detach()
{
    BusyScope busy(*this);
    if (!busy.Entered()) return; // the outer Detach of the same function finishes the work
    DoDetach();
}

void TFunction::Prepare()
{
    BusyScope busy(*this);
    if (!busy.Entered()) {
        Fail("it contains itself");
        return;
    }
    DoPrepare();
}

void TFunction::Calculate()
{
    BusyScope busy(*this);
    if (!busy.Entered()) {
        Fail("it contains itself");
        return;
    }
    // An idle function writes nothing here, so its result cells stay as they were.
    if (!m_idle) DoCalculate();
}

void TFunction::DoSetOwner(IFunctionOwner* owner)
{
    m_owner = owner;
    // The own cells are built before the preparation function is set up below, because that one
    // links into them.
    m_space->SetOwnerSpace(owner ? owner->GetParamSpace() : nullptr);
    m_before.Reset();
    m_after.Reset();
    if (!m_preparation) return;
    m_preparation->SetOwner(this);
    IFunctionCollection* children = m_preparation->GetFunctions();
    if (children && children->GetCount() > 0) {
        m_before = children->GetFunctionByName("before");
        m_after = children->GetFunctionByName("after");
        // Children with neither name run as a whole beforehand. With an "after" child alone,
        // nothing runs beforehand.
        if (!m_before && !m_after) m_before = m_preparation;
    } else {
        m_before = m_preparation;
    }
}

void TFunction::DoDetach()
{
    // Detached while this function's cells still stand, the reverse of the order in DoSetOwner.
    if (m_preparation) m_preparation->Detach();
    m_space->ReleaseCells();
    m_before.Reset();
    m_after.Reset();
    m_owner = nullptr;
}

void TFunction::DoPrepare()
{
    PrepareBefore();
    // Asked after PrepareBefore, since a cycle met in there can turn this function idle on the
    // way.
    if (!m_idle) PrepareSelf();
    PrepareAfter();
}

void TFunction::PrepareBefore()
{
    if (m_before) m_before->Calculate();
}

void TFunction::PrepareAfter()
{
    if (m_after) m_after->Calculate();
}

void TFunction::Fail(std::string_view why)
{
    // Later faults return here, so a function that is driven again and again logs one line per
    // set-up.
    if (m_idle) return;
    m_idle = true;
    const std::string type = GetTypeKey().empty() ? std::string("function") : GetTypeKey();
    LogError(kTag, "function \"" + GetName() + "\" (" + type + "): " + std::string(why) +
                       "; it stays idle until it is set up again");
}

// Reads the definitions and not the cells, so the answer does not depend on SetOwner having run.
std::string TFunction::GetParamName(int col, int row)
{
    IParamDef* def = m_space->Defs().DefAt(col, row);
    return def ? def->GetName() : std::string();
}

std::string TFunction::GetParamLinkName(int col, int row)
{
    IParamDef* def = m_space->Defs().DefAt(col, row);
    if (!def) return {};
    std::string outName = def->GetOutName();
    // A def "x" with outname "width" gives "width"; without an outname it gives "x".
    return outName.empty() ? def->GetName() : outName;
}

void TFunction::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    (void)LoadFromChild(m_space.Get(), element, "paramspace", 0);
    // Dropped first, so an element without a preparation function leaves none behind. The before
    // and after choices are made again at the next SetOwner, which must run before Prepare uses
    // what is loaded here.
    m_preparation.Reset();
    if (!element || element->GetChildCount("preparation_function") == 0) return;
    Ref<TAbstractObject> created = CreateTypedFromChild(element, "preparation_function", 0);
    m_preparation = Query<IFunction>(created);
    if (!m_preparation) {
        Ref<IHierStorage> child = element->GetChild("preparation_function", 0);
        LogError(kTag, "function \"" + GetName() + "\": preparation function of type \"" +
                           ReadTextAttr(child.Get(), "type", "") + "\" is not a function kind");
    }
}

void TFunction::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    SaveAsChild(m_space.Get(), element, "paramspace");
    if (m_preparation) SaveAsChild(m_preparation.Get(), element, "preparation_function");
}

void TFunction::ReleaseReferences()
{
    if (auto* persist = dynamic_cast<IHierPersistObject*>(m_preparation.Get())) persist->ReleaseReferences();
    m_before.Reset();
    m_after.Reset();
    m_preparation.Reset();
}

// --- TFunctionCollection ------------------------------------------------------------------------

void TFunctionCollection::Init()
{
    TTypedCreationPersistItemCollection::Init();
    SetTagNames("functions", "function");
}

Ref<IFunction> TFunctionCollection::GetFunctionByName(std::string_view name)
{
    return Ref<IFunction>(dynamic_cast<IFunction*>(Items().GetByKey(name)));
}

bool TFunctionCollection::AddFunction(Ref<IFunction> function)
{
    if (!function) return false;
    // Read before the move in the next statement empties the pointer.
    const std::string name = function->GetName();
    return Items().Add(Ref<TAbstractObject>(std::move(function)), false, name);
}

void TFunctionCollection::LoadItem(IHierStorage* element)
{
    const std::string name = ReadTextAttr(element, "name", "");
    const std::string type = ReadTextAttr(element, "type", "");
    Ref<IFunction> function = Query<IFunction>(CreateItem(element));
    if (!function) {
        LogError(kTag, "function \"" + name + "\": type \"" + type + "\" is not a function kind");
        return;
    }
    // Loaded before it is added, because AddFunction takes the key from the name the function has
    // by then.
    if (auto* persist = dynamic_cast<IHierPersist*>(function.Get())) persist->Load(element);
    if (!AddFunction(function))
        LogError(kTag, "function \"" + name + "\": a function of that name is already in the collection");
}

// --- TChildFunctions ----------------------------------------------------------------------------

TChildFunctions::TChildFunctions() : m_functions(Create<TFunctionCollection>()) {}

void TChildFunctions::Load(IHierStorage* element)
{
    // A new collection, so children of an earlier load do not mix with these; pointers taken from
    // Get or At before must not be used on.
    m_functions = Create<TFunctionCollection>();
    (void)LoadFromChild(m_functions.Get(), element, "functions", 0);
}

void TChildFunctions::Save(IHierStorage* element) { SaveAsChild(m_functions.Get(), element, "functions"); }

void TChildFunctions::SetOwner(IFunctionOwner* owner)
{
    for (int i = 0; i < GetCount(); ++i) {
        // At gives null for an item that is not a function, and such an item is passed over.
        if (IFunction* child = At(i)) child->SetOwner(owner);
    }
}

void TChildFunctions::Prepare()
{
    for (int i = 0; i < GetCount(); ++i) {
        if (IFunction* child = At(i)) child->Prepare();
    }
}

void TChildFunctions::Calculate()
{
    for (int i = 0; i < GetCount(); ++i) {
        if (IFunction* child = At(i)) child->Calculate();
    }
}

void TChildFunctions::Detach()
{
    for (int i = 0; i < GetCount(); ++i) {
        if (IFunction* child = At(i)) child->Detach();
    }
}

void TChildFunctions::Release()
{
    // Taken out first: a child that holds this collection again is released only once.
    Ref<TFunctionCollection> functions = std::move(m_functions);
    // Replaced at once and not left empty, as GetCount and At use the collection without a check.
    m_functions = Create<TFunctionCollection>();
    for (int i = 0; i < functions->GetCount(); ++i) {
        if (auto* persist = dynamic_cast<IHierPersistObject*>(functions->At(i))) persist->ReleaseReferences();
    }
    functions->Clear();
}

// --- TComplexFunction ---------------------------------------------------------------------------

void TComplexFunction::LoadFromStorage(IHierStorage* element)
{
    TFunction::LoadFromStorage(element);
    m_children.Load(element);
}

void TComplexFunction::SaveToStorage(IHierStorage* element)
{
    TFunction::SaveToStorage(element);
    m_children.Save(element);
}

void TComplexFunction::ReleaseReferences()
{
    TFunction::ReleaseReferences();
    m_children.Release();
}

void TComplexFunction::DoSetOwner(IFunctionOwner* owner)
{
    TFunction::DoSetOwner(owner);
    // After the base call: the children take addresses out of this function's cells, which that
    // call has just built.
    m_children.SetOwner(this);
}

void TComplexFunction::DoDetach()
{
    // The children let go first, while the space they link into still has its cells.
    m_children.Detach();
    TFunction::DoDetach();
}

void TComplexFunction::PrepareBefore()
{
    TFunction::PrepareBefore();
    // DoPrepare calls this without asking for idleness, so the children are prepared even when
    // this function is idle, and before its PrepareSelf.
    m_children.Prepare();
}

// --- selectors ----------------------------------------------------------------------------------

int ChildIndexOf(float value, int count)
{
    // Compared as a float first, so that no value outside the children is ever converted.
    if (!(value > -1.0f) || !(value < static_cast<float>(count))) return -1;
    // With 3 children, 2.9 gives 2 and -0.5 gives 0, while 3.0 and -1.0 were turned away above.
    // NaN was too, as it fails both comparisons.
    const int index = static_cast<int>(value); // truncation toward zero, in range here
    return index < count ? index : -1;
}

void TSelectorFunction::DoCalculate()
{
    const int index = SelectIndex();
    // A choice outside the children calculates nothing, so the cells keep their values.
    if (index < 0 || index >= Children().GetCount()) return;
    if (IFunction* child = Children().At(index)) child->Calculate();
}

int TFuncSelectorFunction::SelectIndex()
{
    if (Children().GetCount() == 0) return -1;
    IFunction* first = Children().At(0);
    if (!first) return -1;
    // Calculated first so that the result read below is fresh. A result of 0.4 picks child 0,
    // which DoCalculate then calculates a second time.
    first->Calculate();
    if (first->GetResultCount() == 0) return -1;
    return ChildIndexOf(first->GetResult(0), Children().GetCount());
}

// A missing cell reads as 0 and so picks child 0, if there is one.
int TConstSelectorFunction::SelectIndex() { return ChildIndexOf(Cell(2, 0), Children().GetCount()); }

} // namespace glint
