/*
 * Turns param definitions into a grid of float addresses, by column and row. The def collection
 * keeps a cached layout of which def names which cell, and rebuilds it when a def moves or the
 * collection changes. SetOwnerSpace then builds the cells from that layout: a static def gets a
 * float in a block of this space, another def gets the address of a cell in the owner space, so
 * writing it writes the owner's cell. The owner's cells must therefore be built first, and a
 * change to the defs reaches the cells at the next SetOwnerSpace.
 */
#include "widgets/functions/param_space.h"

#include <algorithm>
#include <charconv>

#include "engine/foundation/log.h"
#include "engine/services/attributes.h"
#include "widgets/functions/float_steps.h"

namespace glint {

// The storage behind the static cells, one float for each. It is shared, so a child space that
// links into it keeps it alive after the space that made it has let go.
struct TCellBlock {
    explicit TCellBlock(std::size_t count) : cells(count, 0.0f) {}
    // NOTE: never resized after construction; addresses into it are handed out.
    std::vector<float> cells;
};

namespace {

constexpr std::string_view kTag = "functions";

// Raised by every change of a def's position after it joined a collection, so that every
// collection's cached layout notices.
uint64_t g_defRevision = 1;
// Unique across collections: a space compares the stamp its static cells were built for.
uint64_t g_layoutStamp = 0;

// The decimal with the fewest digits that reads back as the same float: 0.1f saves as "0.1",
// not as the double it widens to.
double ShortestDecimal(float value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double decimal = value;
    // If the text cannot be written, the plainly widened value stands. For 0.1f that would be
    // 0.10000000149011612.
    if (written.ec == std::errc()) (void)std::from_chars(text, written.ptr, decimal);
    return decimal;
}

} // namespace

// --- TCellMatrix --------------------------------------------------------------------------------

int TCellMatrix::GetRowCount(int col) const
{
    if (col < 0 || col >= GetColCount()) return 0;
    return static_cast<int>(m_columns[static_cast<std::size_t>(col)].size());
}

float* TCellMatrix::GetAddress(int col, int row) const
{
    // GetRowCount gives 0 for a column out of range, so this one test covers both indices. A null
    // can come from a valid position too: a row no def names, or a link that found no cell.
    if (row < 0 || row >= GetRowCount(col)) return nullptr;
    return m_columns[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
}

void TCellMatrix::Clear()
{
    m_columns.clear();
    // Gives up this matrix's shares; a block lives on while another matrix or its own space still
    // holds it.
    m_blocks.clear();
}

// --- TParamDef ----------------------------------------------------------------------------------

void TParamDef::Init()
{
    TPersistObject::Init();
    SetTagName("paramdef");
}

void TParamDef::SetRow(int row)
{
    // An unchanged row must not raise the revision, since that makes each collection's cached
    // layout stale, not just the one this def is in.
    if (row == m_row) return;
    m_row = row;
    ++g_defRevision;
}

void TParamDef::SetCol(int col)
{
    if (col == m_col) return;
    m_col = col;
    ++g_defRevision;
}

void TParamDef::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    // Written straight to the fields, without raising the revision. That holds because LoadItem
    // loads a def already placed only from an element naming the very position it has. A row of -1
    // stands for the next free row and is settled when the def joins a collection.
    m_row = ReadIntAttr(element, "row", -1);
    m_col = ReadIntAttr(element, "col", 0);
    m_static = ReadBoolAttr(element, "static", false);
    m_value = m_static ? ToSingle(ReadFloatAttr(element, "value", 0.0)) : 0.0f;
    m_outName = ReadTextAttr(element, "outname", "");
    // The link position plays no part for a static def or one linked by name, so it is set to 0.
    if (m_static || !m_outName.empty()) {
        m_outRow = 0;
        m_outCol = 0;
        return;
    }
    m_outRow = ReadIntAttr(element, "outrow", -1);
    m_outCol = ReadIntAttr(element, "outcol", -1);
    // Neither position given: the cell links to the owner's cell of the same name.
    if (m_outRow == -1 && m_outCol == -1) m_outName = GetName();
    // One coordinate alone is enough: outrow 2 without outcol links to column 0, row 2. An
    // explicit -1 counts as not given.
    if (m_outRow == -1) m_outRow = 0;
    if (m_outCol == -1) m_outCol = 0;
}

void TParamDef::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    // Row and link position too: without them a reload would move the def to the next free
    // row and link it to the owner's cell of its own name.
    const bool linkedByPosition = !m_static && m_outName.empty();
    WriteIntAttr(element, "row", m_row, true);
    WriteIntAttr(element, "col", m_col, true);
    WriteBoolAttr(element, "static", m_static, m_static);
    WriteFloatAttr(element, "value", ShortestDecimal(m_value), m_static);
    WriteTextAttr(element, "outname", m_outName, !m_outName.empty());
    WriteIntAttr(element, "outrow", m_outRow, linkedByPosition);
    WriteIntAttr(element, "outcol", m_outCol, linkedByPosition);
}

// --- TParamDefCollection ------------------------------------------------------------------------

void TParamDefCollection::Init()
{
    TPersistItemCollection::Init();
    SetTagNames("paramdefs", "paramdef");
}

Ref<IParamDef> TParamDefCollection::GetDef(const TVariant& key) { return Items().GetAs<IParamDef>(key); }
Ref<IParamDef> TParamDefCollection::GetDefByIndex(int index) { return Items().GetAsAt<IParamDef>(index); }

Ref<IParamDef> TParamDefCollection::GetDefByName(std::string_view name)
{
    return Ref<IParamDef>(dynamic_cast<IParamDef*>(Items().GetByKey(name)));
}

bool TParamDefCollection::AddDef(Ref<IParamDef> def)
{
    if (!def) return false;
    if (def->GetRow() == -1) {
        // The row after the column's last, not its first gap: with rows 0 and 3 taken, the def
        // gets row 4.
        const int row = GetRowCount(def->GetCol());
        // A def of our own is not in any layout yet: placing it must not stale every other one.
        if (auto* own = dynamic_cast<TParamDef*>(def.Get())) own->m_row = row;
        else def->SetRow(row);
    }
    const std::string name = def->GetName();
    // Kept because the move below empties def; the collection holds the object once Add succeeds.
    IParamDef* raw = def.Get();
    if (!Items().Add(Ref<TAbstractObject>(std::move(def)), name.empty(), name)) return false;
    // A current layout is extended in place, so adding many defs does not rebuild it each time.
    // The new stamp still tells a space that its static block was built for another layout.
    if (m_layout.valid && m_layout.revision == g_defRevision) {
        Place(m_layout, raw);
        m_layout.stamp = ++g_layoutStamp;
    } else {
        Invalidate();
    }
    return true;
}

// Enters the def in the grid, or logs why not. A def refused here stays in the collection, where
// it can be found by name but has no cell.
void TParamDefCollection::Place(Layout& layout, IParamDef* def)
{
    const int col = def->GetCol();
    const int row = def->GetRow();
    if (col < 0 || col >= kMaxParamCols || row < 0 || row >= kMaxParamRows) {
        LogError(kTag, "paramdef \"" + def->GetName() + "\" at column " + std::to_string(col) + ", row " +
                           std::to_string(row) + " lies outside the cell bounds and gets no cell");
        return;
    }
    const auto c = static_cast<std::size_t>(col);
    const auto r = static_cast<std::size_t>(row);
    const std::size_t rows = c < layout.grid.size() ? layout.grid[c].size() : 0;
    // Worked out before anything is resized, so a refused def leaves the grid as it was. With 10
    // cells in all and 2 rows in this column, a def at row 4 makes 10 - 2 + 5 = 13.
    const int64_t grown = layout.cellCount - static_cast<int64_t>(rows) + static_cast<int64_t>(std::max(rows, r + 1));
    if (grown > kMaxParamCells) {
        LogError(kTag, "paramdef \"" + def->GetName() + "\" would make the space hold more than " +
                           std::to_string(kMaxParamCells) + " cells and gets no cell");
        return;
    }
    if (layout.grid.size() <= c) layout.grid.resize(c + 1);
    std::vector<IParamDef*>& column = layout.grid[c];
    // The rows skipped over are filled with null and count as cells, though no def names them.
    if (column.size() <= r) column.resize(r + 1, nullptr);
    layout.cellCount = grown;
    if (!column[r]) column[r] = def; // the first def naming a cell keeps it
}

// The position queries go through here, so a stale layout is rebuilt at the next question and not
// at the change. Defs are placed in collection order, which gives a contested cell to the same def
// as adding them one by one did.
TParamDefCollection::Layout& TParamDefCollection::CurrentLayout()
{
    if (m_layout.valid && m_layout.revision == g_defRevision) return m_layout;
    m_layout = Layout{};
    for (int i = 0; i < GetCount(); ++i) {
        if (auto* def = dynamic_cast<IParamDef*>(Items().GetByIndex(i))) Place(m_layout, def);
    }
    m_layout.valid = true;
    m_layout.revision = g_defRevision;
    m_layout.stamp = ++g_layoutStamp;
    return m_layout;
}

// The pointer is borrowed: it holds while the def stays in the collection.
IParamDef* TParamDefCollection::DefAt(int col, int row)
{
    const Layout& layout = CurrentLayout();
    if (col < 0 || row < 0 || static_cast<std::size_t>(col) >= layout.grid.size()) return nullptr;
    const std::vector<IParamDef*>& column = layout.grid[static_cast<std::size_t>(col)];
    if (static_cast<std::size_t>(row) >= column.size()) return nullptr;
    return column[static_cast<std::size_t>(row)];
}

Ref<IParamDef> TParamDefCollection::FindDefAt(int col, int row) { return Ref<IParamDef>(DefAt(col, row)); }

int TParamDefCollection::GetColCount() { return static_cast<int>(CurrentLayout().grid.size()); }

int TParamDefCollection::GetRowCount(int col)
{
    const Layout& layout = CurrentLayout();
    if (col < 0 || static_cast<std::size_t>(col) >= layout.grid.size()) return 0;
    // Counts up to the highest row placed, gaps included.
    return static_cast<int>(layout.grid[static_cast<std::size_t>(col)].size());
}

uint64_t TParamDefCollection::GetLayoutStamp() { return CurrentLayout().stamp; }

void TParamDefCollection::Delete(const TVariant& address)
{
    // The layout holds plain pointers to the defs, so it must not be used once one of them may be
    // gone.
    Invalidate();
    TPersistItemCollection::Delete(address);
}

void TParamDefCollection::Clear()
{
    Invalidate();
    TPersistItemCollection::Clear();
}

void TParamDefCollection::LoadItem(IHierStorage* element)
{
    // Read ahead of the def, to find out whether the cell is taken. An element without a row gives
    // -1, which matches no def, so it makes a new one.
    const int col = ReadIntAttr(element, "col", 0);
    const int row = ReadIntAttr(element, "row", -1);
    // A later element naming a taken cell loads into the def already there.
    if (IParamDef* existing = DefAt(col, row)) {
        // Load may change the name, and the collection still files the def under the old one.
        const std::string oldName = existing->GetName();
        if (auto* persist = dynamic_cast<IHierPersist*>(existing)) persist->Load(element);
        if (existing->GetName() != oldName) Rekey(existing, oldName);
        return;
    }
    Ref<TParamDef> def = Create<TParamDef>();
    def->Load(element);
    if (def->m_row == -1) def->m_row = GetRowCount(def->m_col);
    if (DefAt(def->m_col, def->m_row)) return;
    AddDef(def);
}

// The def keeps its key until it is found by its new name; a name another def has already
// stays that def's, and the renamed one keeps its old name.
void TParamDefCollection::Rekey(IParamDef* def, const std::string& oldName)
{
    for (int i = 0; i < GetCount(); ++i) {
        // Sought by address, because the def's new name no longer leads to its key.
        if (dynamic_cast<IParamDef*>(Items().GetByIndex(i)) != def) continue;
        const std::string name = def->GetName();
        if (name.empty() ? Items().RekeyAt(i, Items().GenerateKey()) : Items().RekeyAt(i, name)) return;
        LogError(kTag, "paramdef \"" + oldName + "\" cannot be renamed to \"" + name +
                           "\": another paramdef has that name");
        def->SetName(oldName);
        return;
    }
}

// --- TParamSpace --------------------------------------------------------------------------------

void TParamSpace::Init()
{
    TPersistObject::Init();
    SetTagName("paramspace");
    m_defs = Create<TParamDefCollection>();
}

// Fills the matrix in two passes: the first counts the static defs, so that the block has its
// final size before addresses into it are given out; the second hands out those addresses and
// looks up the links. The result is the block, or null without a static def. The values argument,
// when given, supplies the starting values of static cells in place of those in the defs.
std::shared_ptr<TCellBlock> TParamSpace::Build(TCellMatrix& matrix, const std::shared_ptr<TCellBlock>& reuse,
                                               const TCellMatrix* values)
{
    TParamDefCollection& defs = *m_defs;
    const int cols = defs.GetColCount();
    // Cleared before the values are read, so values must point to a different matrix.
    matrix.Clear();
    matrix.m_columns.resize(static_cast<std::size_t>(cols));
    std::size_t staticCount = 0;
    for (int c = 0; c < cols; ++c) {
        const int rows = defs.GetRowCount(c);
        matrix.m_columns[static_cast<std::size_t>(c)].assign(static_cast<std::size_t>(rows), nullptr);
        for (int r = 0; r < rows; ++r) {
            if (IParamDef* def = defs.DefAt(c, r); def && def->GetStatic()) ++staticCount;
        }
    }
    std::shared_ptr<TCellBlock> block;
    if (staticCount > 0) {
        // The old block serves again only at exactly the right size, since a block cannot grow
        // without moving its floats.
        block = reuse && reuse->cells.size() == staticCount ? reuse : std::make_shared<TCellBlock>(staticCount);
        matrix.m_blocks.push_back(block);
    }
    // Links keep every block the owner's addresses point into.
    IParamSpace* owner = m_ownerSpace.Get();
    bool linked = false;

    std::size_t next = 0;
    for (int c = 0; c < cols; ++c) {
        std::vector<float*>& column = matrix.m_columns[static_cast<std::size_t>(c)];
        for (int r = 0; r < static_cast<int>(column.size()); ++r) {
            IParamDef* def = defs.DefAt(c, r);
            if (!def) continue; // a row no def names has no storage
            float*& cell = column[static_cast<std::size_t>(r)];
            if (def->GetStatic()) {
                // Slots go out by column, then row: static defs at (0, 0), (2, 0) and (2, 1) get
                // slots 0, 1 and 2. The same layout with the same static flags thus gives each def
                // its former float.
                cell = &block->cells[next++];
                // Without values the cell goes back to the def's value, in a reused block as well.
                const float* current = values ? values->GetAddress(c, r) : nullptr;
                *cell = current ? *current : def->GetStaticValue();
            } else if (owner) {
                const std::string outName = def->GetOutName();
                // The address is copied from the owner's matrix. Where the owner's cell is itself
                // a link, this one points straight at the same float, so reading needs no walk up
                // the chain.
                cell = outName.empty() ? owner->GetCellAddress(def->GetOutCol(), def->GetOutRow())
                                       : owner->GetCellAddressByName(outName);
                linked = linked || cell != nullptr;
            }
        }
    }
    if (linked) {
        // The owner's list includes the blocks it took over from its own owner, so the shares
        // reach through any depth of nesting. Without them, an address could outlive its float.
        for (const std::shared_ptr<TCellBlock>& ownerBlock : owner->GetCells().m_blocks) {
            if (std::find(matrix.m_blocks.begin(), matrix.m_blocks.end(), ownerBlock) == matrix.m_blocks.end())
                matrix.m_blocks.push_back(ownerBlock);
        }
    }
    return block;
}

// Links are looked up once, here. If the owner later rebuilds with a different layout, these cells
// stay on its former block, alive but no longer the owner's, until this is called again.
void TParamSpace::SetOwnerSpace(IParamSpace* ownerSpace)
{
    if (ownerSpace == this) {
        // A space linking into itself would address the cells it is about to replace.
        LogError(kTag, "param space \"" + GetName() + "\" cannot be its own owner space; it links to nothing");
        ownerSpace = nullptr;
    }
    m_ownerSpace = Ref<IParamSpace>(ownerSpace);
    // The same layout keeps its static block, so links from child spaces stay current.
    const uint64_t stamp = m_defs->GetLayoutStamp();
    // Built aside and moved in whole, so the old cells hold their blocks until the new ones are
    // ready.
    TCellMatrix built;
    // Even when the block is kept, its cells start again from the values in the defs.
    m_ownBlock = Build(built, stamp == m_ownBlockStamp ? m_ownBlock : nullptr, nullptr);
    m_ownBlockStamp = stamp;
    m_cells = std::move(built);
}

void TParamSpace::ReleaseCells()
{
    m_cells.Clear();
    m_ownBlock.reset();
    // Layout stamps start at 1, so 0 matches none and the next SetOwnerSpace makes a new block.
    m_ownBlockStamp = 0;
    m_ownerSpace.Reset();
}

// Sets the def up in full before it joins, as a row of -1 is settled in AddDef. An empty outName
// stays empty here, whereas loading may put the def's own name in its place. The result is null
// when the collection refuses the def, and a def that is taken has no cell until the next
// SetOwnerSpace.
Ref<IParamDef> TParamSpace::AddParamDef(std::string_view name, int col, int row, bool isStatic,
                                        std::string_view outName, float value)
{
    Ref<TParamDef> def = Create<TParamDef>();
    def->SetName(std::string(name));
    def->m_col = col;
    def->m_row = row;
    def->m_static = isStatic;
    def->m_outName = std::string(outName);
    def->m_value = value;
    if (!m_defs->AddDef(def)) return nullptr;
    return def;
}

int TParamSpace::GetColCount() { return m_defs->GetColCount(); }
// Rows are counted in the built cells, columns in the defs, so before SetOwnerSpace a space can
// have columns and yet no rows.
int TParamSpace::GetRowCount(int col) { return m_cells.GetRowCount(col); }

float TParamSpace::GetCell(int col, int row)
{
    const float* cell = m_cells.GetAddress(col, row);
    // A missing cell reads as 0, the same as one that holds 0; GetCellAddress tells them apart.
    return cell ? *cell : 0.0f;
}

void TParamSpace::SetCell(int col, int row, float value)
{
    // Writing to a position without a cell does nothing.
    if (float* cell = m_cells.GetAddress(col, row)) *cell = value;
}

float* TParamSpace::GetCellAddress(int col, int row) { return m_cells.GetAddress(col, row); }

float* TParamSpace::GetCellAddressByName(std::string_view name)
{
    Ref<IParamDef> def = m_defs->GetDefByName(name);
    // The position comes from the def and the address from the built cells, so a def in a row
    // added since the last build gives null.
    return def ? m_cells.GetAddress(def->GetCol(), def->GetRow()) : nullptr;
}

float TParamSpace::GetValue(std::string_view name)
{
    const float* cell = GetCellAddressByName(name);
    return cell ? *cell : 0.0f;
}

void TParamSpace::SetValue(std::string_view name, float value)
{
    if (float* cell = GetCellAddressByName(name)) *cell = value;
}

// Gives the caller a second set of cells: its static cells are copies that start at the present
// values and then go their own way, while its links lead to the same owner cells as this space's.
// No block is offered for reuse, which keeps the copies apart. The returned share can be dropped,
// since the matrix holds one.
void TParamSpace::BuildCells(TCellMatrix& matrix) { (void)Build(matrix, nullptr, &m_cells); }

void TParamSpace::FreeCells(TCellMatrix& matrix) { matrix.Clear(); }

// Changes the defs and leaves the cells as they are; SetOwnerSpace has to follow.
void TParamSpace::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    (void)LoadFromChild(m_defs.Get(), element, "paramdefs", 0);
}

void TParamSpace::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    SaveAsChild(m_defs.Get(), element, "paramdefs");
}

} // namespace glint
