// Animation functions: small calculators over a param space (column 0 results, column 1
// inputs, further columns constants) that data defines by type key and widgets bind to their
// properties. Functions nest: a complex function's children link their cells into its space.
//
// A widget drives its function like this: SetOwner(nullptr) once it has its own owner; before
// each Prepare or Calculate it copies the property named GetParamLinkName(0, i) into
// SetResult(i) and GetParamLinkName(1, i) into SetInput(i); afterwards it copies GetResult(i)
// back into the property named GetParamLinkName(0, i); Detach when it is detached.
#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/collection.h"
#include "engine/foundation/named.h"
#include "engine/services/persist.h"
#include "widgets/functions/param_space.h"

namespace glint {

class IFunctionCollection;

class IFunctionOwner : public virtual TAbstractObject {
public:
    // The space into which child functions link.
    virtual IParamSpace* GetParamSpace() = 0;
};

class IFunction : public virtual INamedObject {
public:
    // Builds every cell again from the definitions (linked into the owner's space; none: no
    // links). Must precede Prepare, Calculate and every cell access.
    virtual void SetOwner(IFunctionOwner* owner) = 0;
    // Releases the cells and forgets the owner; no Calculate until the next SetOwner.
    virtual void Detach() = 0;
    virtual void Prepare() = 0;
    virtual IParamSpace* GetParamSpace() = 0;
    virtual int GetInputCount() = 0;  // rows of column 1
    virtual int GetResultCount() = 0; // rows of column 0
    virtual void SetInput(int index, float value) = 0;
    virtual void SetResult(int index, float value) = 0;
    virtual float GetResult(int index) = 0;
    virtual float GetValue(std::string_view name) = 0;
    virtual void SetValue(std::string_view name, float value) = 0;
    // The name of the def at that cell; "" when none.
    virtual std::string GetParamName(int col, int row) = 0;
    // The def's outname, else its name; "" when no def is there.
    virtual std::string GetParamLinkName(int col, int row) = 0;
    virtual void Calculate() = 0;
    // The children; nothing for a function without any.
    virtual IFunctionCollection* GetFunctions() = 0;
};

class IFunctionCollection : public virtual ICollection {
public:
    // By position (integer) or name (text, any case).
    virtual Ref<IFunction> GetFunction(const TVariant& key) = 0;
    virtual Ref<IFunction> GetFunctionByIndex(int index) = 0;
    virtual Ref<IFunction> GetFunctionByName(std::string_view name) = 0;
    // Adds under the function's name as it stands: a name already present, or a second
    // function without a name, is refused (false).
    virtual bool AddFunction(Ref<IFunction> function) = 0;
};

class TFunction : public TPersistObject, public virtual IFunction, public virtual IFunctionOwner {
public:
    void Init() override;

    // These four frame the overridable parts below: a function that is idle after a fault
    // neither calculates nor prepares itself (its preparation function, a function of its
    // own, still runs), and a function reached again while it is still busy (it contains
    // itself) goes idle instead of recursing.
    void SetOwner(IFunctionOwner* owner) final;
    void Detach() final;
    void Prepare() final;
    void Calculate() final;

    IParamSpace* GetParamSpace() override { return m_space.Get(); }
    int GetInputCount() override { return m_space->GetRowCount(1); }
    int GetResultCount() override { return m_space->GetRowCount(0); }
    void SetInput(int index, float value) override { m_space->SetCell(1, index, value); }
    void SetResult(int index, float value) override { m_space->SetCell(0, index, value); }
    float GetResult(int index) override { return m_space->GetCell(0, index); }
    float GetValue(std::string_view name) override { return m_space->GetValue(name); }
    void SetValue(std::string_view name, float value) override { m_space->SetValue(name, value); }
    std::string GetParamName(int col, int row) override;
    std::string GetParamLinkName(int col, int row) override;
    IFunctionCollection* GetFunctions() override { return nullptr; }

    IFunctionOwner* GetOwner() const { return m_owner; }
    // True after a fault, until the next SetOwner.
    bool IsIdle() const { return m_idle; }

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void ReleaseReferences() override;

protected:
    virtual void DoSetOwner(IFunctionOwner* owner);
    virtual void DoDetach();
    // Before, self, after.
    virtual void DoPrepare();
    virtual void DoCalculate() = 0;
    virtual void PrepareBefore();
    virtual void PrepareSelf() {}
    virtual void PrepareAfter();

    // Logs the fault once, with the function's name, and makes the function idle.
    void Fail(std::string_view why);

    TParamSpace& Space() { return *m_space; }
    float Cell(int col, int row) { return m_space->GetCell(col, row); }
    void SetCell(int col, int row, float value) { m_space->SetCell(col, row, value); }
    int Rows(int col) { return m_space->GetRowCount(col); }
    int Cols() { return m_space->GetCells().GetColCount(); }

private:
    class BusyScope;

    IFunctionOwner* m_owner = nullptr; // not owned; broken by Detach
    Ref<TParamSpace> m_space;
    Ref<IFunction> m_preparation;
    Ref<IFunction> m_before;
    Ref<IFunction> m_after;
    bool m_idle = false;
    bool m_busy = false;
};

class TFunctionCollection : public TTypedCreationPersistItemCollection, public virtual IFunctionCollection {
public:
    void Init() override;

    Ref<IFunction> GetFunction(const TVariant& key) override { return Items().GetAs<IFunction>(key); }
    Ref<IFunction> GetFunctionByIndex(int index) override { return Items().GetAsAt<IFunction>(index); }
    Ref<IFunction> GetFunctionByName(std::string_view name) override;
    bool AddFunction(Ref<IFunction> function) override;

    // Borrowed: valid while the function is in the collection.
    IFunction* At(int index) { return dynamic_cast<IFunction*>(Items().GetByIndex(index)); }

protected:
    void LoadItem(IHierStorage* element) override;
};

// The children of a complex function or a complex path, with what both do to them.
class TChildFunctions {
public:
    TChildFunctions();
    // A new collection from the child element "functions" (empty without one).
    void Load(IHierStorage* element);
    void Save(IHierStorage* element);
    void SetOwner(IFunctionOwner* owner);
    void Prepare();
    void Calculate();
    void Detach();
    void Release();

    TFunctionCollection* Get() const { return m_functions.Get(); }
    int GetCount() const { return m_functions->GetCount(); }
    IFunction* At(int index) const { return m_functions->At(index); }

private:
    Ref<TFunctionCollection> m_functions;
};

// "function_complex": every child calculates, in collection order.
class TComplexFunction : public TFunction {
public:
    static constexpr std::string_view kTypeKey = "function_complex";

    IFunctionCollection* GetFunctions() override { return m_children.Get(); }

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;
    void ReleaseReferences() override;

protected:
    void DoSetOwner(IFunctionOwner* owner) override;
    void DoDetach() override;
    void PrepareBefore() override;
    void DoCalculate() override { m_children.Calculate(); }

    TChildFunctions& Children() { return m_children; }

private:
    TChildFunctions m_children;
};

// Calculates the one child SelectIndex chooses; nothing for an index outside the children.
class TSelectorFunction : public TComplexFunction {
protected:
    virtual int SelectIndex() = 0;
    void DoCalculate() override;
};

// "function_selector", "function_selector_func": child 0 calculates, and the whole part of
// its result 0 picks the child (child 0 itself for 0, so data puts the choices from 1 on).
class TFuncSelectorFunction : public TSelectorFunction {
public:
    static constexpr std::string_view kTypeKey = "function_selector";

protected:
    int SelectIndex() override;
};

// "function_selector_const": the whole part of cell (2, 0) picks the child.
class TConstSelectorFunction : public TSelectorFunction {
public:
    static constexpr std::string_view kTypeKey = "function_selector_const";

protected:
    int SelectIndex() override;
};

// The child index a float names, truncated; -1 when it names none of `count` children.
int ChildIndexOf(float value, int count);

} // namespace glint
