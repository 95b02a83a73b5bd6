// Param spaces: the matrices of single-precision cells that animation functions calculate over.
// A cell is static (owned by its space) or linked (it addresses a cell of the owner space); the
// cell definitions say which, and where each cell sits (column, row).
//
// Ownership: static cells live in reference-counted blocks that every matrix addressing them
// shares, so a link into a space that has been rebuilt or released never dangles; at worst it
// addresses the old cell until its own space is rebuilt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/collection.h"
#include "engine/foundation/named.h"
#include "engine/services/persist.h"

namespace glint {

// Bounds on what data can make a space allocate: a definition beyond them gets no cell. The
// cell count bounds the matrix (gaps included), so that one short definition cannot make a
// space of megabytes; real spaces hold a few dozen cells.
inline constexpr int kMaxParamCols = 4096;
inline constexpr int kMaxParamRows = 4096;
inline constexpr int64_t kMaxParamCells = int64_t{1} << 16;

struct TCellBlock; // the static cells of one build

// Cell addresses by column, then row. Copying a matrix shares its storage and keeps it alive.
class TCellMatrix {
public:
    int GetColCount() const { return static_cast<int>(m_columns.size()); }
    // 0 for a column the matrix lacks.
    int GetRowCount(int col) const;
    // Nothing outside the matrix and for a cell without storage.
    float* GetAddress(int col, int row) const;
    void Clear();

private:
    friend class TParamSpace;
    std::vector<std::vector<float*>> m_columns;
    std::vector<std::shared_ptr<TCellBlock>> m_blocks; // every block an address points into
};

class IParamDef : public virtual INamedObject {
public:
    virtual int GetRow() const = 0;
    virtual void SetRow(int row) = 0;
    virtual int GetCol() const = 0;
    virtual void SetCol(int col) = 0;
    virtual bool GetStatic() const = 0;
    virtual void SetStatic(bool isStatic) = 0;
    virtual int GetOutRow() const = 0;
    virtual void SetOutRow(int row) = 0;
    virtual int GetOutCol() const = 0;
    virtual void SetOutCol(int col) = 0;
    virtual std::string GetOutName() const = 0;
    virtual void SetOutName(const std::string& name) = 0;
    virtual float GetStaticValue() const = 0;
    virtual void SetStaticValue(float value) = 0;
};

class IParamDefCollection : public virtual ICollection {
public:
    // By position (integer) or name (text, any case).
    virtual Ref<IParamDef> GetDef(const TVariant& key) = 0;
    virtual Ref<IParamDef> GetDefByIndex(int index) = 0;
    virtual Ref<IParamDef> GetDefByName(std::string_view name) = 0;
    // Adds under the def's name (a generated key when it has none); a row of -1 becomes the
    // next free row of its column. False when the name is already present.
    virtual bool AddDef(Ref<IParamDef> def) = 0;
    // The def placed at that cell (the first def naming it), nothing outside the layout.
    virtual Ref<IParamDef> FindDefAt(int col, int row) = 0;
    virtual int GetColCount() = 0;
    // 0 for a column outside the layout.
    virtual int GetRowCount(int col) = 0;
};

class IParamSpace : public virtual TAbstractObject {
public:
    // Remembers the owner space (nothing: no owner) and builds a fresh cell matrix: static
    // cells start again from their defs' values, linked cells address the owner's cells.
    virtual void SetOwnerSpace(IParamSpace* ownerSpace) = 0;
    // Frees the static cells, empties the matrix and forgets the owner space.
    virtual void ReleaseCells() = 0;
    virtual Ref<IParamDef> AddParamDef(std::string_view name, int col, int row, bool isStatic,
                                       std::string_view outName, float value) = 0;
    // The defs' column count.
    virtual int GetColCount() = 0;
    // Rows of that column in the built matrix.
    virtual int GetRowCount(int col) = 0;
    // A cell without storage reads 0 and ignores writes.
    virtual float GetCell(int col, int row) = 0;
    virtual void SetCell(int col, int row, float value) = 0;
    // The cell of the def of that name (any case); 0, and nothing written, when there is none.
    virtual float GetValue(std::string_view name) = 0;
    virtual void SetValue(std::string_view name, float value) = 0;
    // Nothing for a cell without storage.
    virtual float* GetCellAddress(int col, int row) = 0;
    virtual float* GetCellAddressByName(std::string_view name) = 0;
    // The space's own matrix, shared.
    virtual const TCellMatrix& GetCells() = 0;
    virtual IParamDefCollection* GetParamDefs() = 0;
    // A second matrix of the same layout: its static cells newly allocated with the current
    // values of this space's static cells, its linked cells linked as in SetOwnerSpace.
    virtual void BuildCells(TCellMatrix& matrix) = 0;
    virtual void FreeCells(TCellMatrix& matrix) = 0;
};

class TParamDefCollection;

class TParamDef : public TPersistObject, public virtual IParamDef {
public:
    void Init() override;

    int GetRow() const override { return m_row; }
    void SetRow(int row) override;
    int GetCol() const override { return m_col; }
    void SetCol(int col) override;
    bool GetStatic() const override { return m_static; }
    void SetStatic(bool isStatic) override { m_static = isStatic; }
    int GetOutRow() const override { return m_outRow; }
    void SetOutRow(int row) override { m_outRow = row; }
    int GetOutCol() const override { return m_outCol; }
    void SetOutCol(int col) override { m_outCol = col; }
    std::string GetOutName() const override { return m_outName; }
    void SetOutName(const std::string& name) override { m_outName = name; }
    float GetStaticValue() const override { return m_value; }
    void SetStaticValue(float value) override { m_value = value; }

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

private:
    // They place defs that are not in any layout yet without staling every other layout.
    friend class TParamDefCollection;
    friend class TParamSpace;

    int m_row = -1;
    int m_col = 0;
    bool m_static = false;
    float m_value = 0.0f;
    std::string m_outName;
    int m_outRow = 0;
    int m_outCol = 0;
};

class TParamDefCollection : public TPersistItemCollection, public virtual IParamDefCollection {
public:
    void Init() override;

    Ref<IParamDef> GetDef(const TVariant& key) override;
    Ref<IParamDef> GetDefByIndex(int index) override;
    Ref<IParamDef> GetDefByName(std::string_view name) override;
    bool AddDef(Ref<IParamDef> def) override;
    Ref<IParamDef> FindDefAt(int col, int row) override;
    int GetColCount() override;
    int GetRowCount(int col) override;

    void Delete(const TVariant& address) override;
    void Clear() override;

    // The def at a cell without taking a reference (valid while the def is in the collection).
    IParamDef* DefAt(int col, int row);
    // Changes whenever the layout does; a space reuses its static cells while it stays.
    uint64_t GetLayoutStamp();

protected:
    void LoadItem(IHierStorage* element) override;

private:
    // Keys the def by its new name after a reload renamed it (see LoadItem).
    void Rekey(IParamDef* def, const std::string& oldName);
    struct Layout {
        bool valid = false;
        uint64_t revision = 0;
        uint64_t stamp = 0;
        int64_t cellCount = 0;
        std::vector<std::vector<IParamDef*>> grid; // per column, per row; null where no def sits
    };

    Layout& CurrentLayout();
    void Place(Layout& layout, IParamDef* def);
    void Invalidate() { m_layout.valid = false; }

    Layout m_layout;
};

class TParamSpace : public TPersistObject, public virtual IParamSpace {
public:
    void Init() override;

    void SetOwnerSpace(IParamSpace* ownerSpace) override;
    void ReleaseCells() override;
    Ref<IParamDef> AddParamDef(std::string_view name, int col, int row, bool isStatic, std::string_view outName,
                               float value) override;
    int GetColCount() override;
    int GetRowCount(int col) override;
    float GetCell(int col, int row) override;
    void SetCell(int col, int row, float value) override;
    float GetValue(std::string_view name) override;
    void SetValue(std::string_view name, float value) override;
    float* GetCellAddress(int col, int row) override;
    float* GetCellAddressByName(std::string_view name) override;
    const TCellMatrix& GetCells() override { return m_cells; }
    IParamDefCollection* GetParamDefs() override { return m_defs.Get(); }
    void BuildCells(TCellMatrix& matrix) override;
    void FreeCells(TCellMatrix& matrix) override;

    IParamSpace* GetOwnerSpace() const { return m_ownerSpace.Get(); }
    TParamDefCollection& Defs() { return *m_defs; }

    void LoadFromStorage(IHierStorage* element) override;
    void SaveToStorage(IHierStorage* element) override;

private:
    // Static cells take their values from `values` when given (same layout), else from the
    // defs; they go into `reuse` when it has the right size. Answers the static block used.
    std::shared_ptr<TCellBlock> Build(TCellMatrix& matrix, const std::shared_ptr<TCellBlock>& reuse,
                                      const TCellMatrix* values);

    Ref<TParamDefCollection> m_defs;
    Ref<IParamSpace> m_ownerSpace;
    TCellMatrix m_cells;
    std::shared_ptr<TCellBlock> m_ownBlock;
    uint64_t m_ownBlockStamp = 0;
};

} // namespace glint
