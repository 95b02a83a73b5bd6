/*
 * Keeps sets of named values per level, grouped in named tables, and carries them to and from a
 * storage tree. A record's name is its level number as text, and that name is also its key, so
 * lookup, creation and loading have to agree on the same spelling. SetLevelRecord finds or makes
 * the record and merges the caller's params into it. Loading first builds separate collections of
 * records and then hands them to the tables, which must have been declared through init params.
 */
#include "game/records/level_records.h"

#include <utility>

#include "engine/foundation/convert.h"
#include "engine/services/params.h"
#include "engine/storage/hier_storage.h"

namespace glint {

// --- TLevelRecord ---------------------------------------------------------------------------

void TLevelRecord::Init()
{
    TPersistObject::Init();
    SetTagName("levelrecord");
    m_params = NewParams();
}

void TLevelRecord::SetIntParam(std::string_view name, int value)
{
    m_params->SetValue(name, TVariant(std::to_string(value)));
}

void TLevelRecord::SetStringParam(std::string_view name, std::string_view text)
{
    m_params->SetValue(name, TVariant(text));
}

int TLevelRecord::GetIntParam(std::string_view name, int defaultValue, bool createIfMissing)
{
    // The default for text that is not a number is only returned, never stored: with "abc" and a
    // default of 3 the result is 3 and the param keeps "abc", even with createIfMissing.
    if (Ref<IParam> param = m_params->GetParam(TVariant(name))) return param->GetValue().ToInt().value_or(defaultValue);
    if (createIfMissing) SetIntParam(name, defaultValue);
    return defaultValue;
}

std::string TLevelRecord::GetStringParam(std::string_view name, std::string_view defaultValue, bool createIfMissing)
{
    // A param that exists wins even when its text is empty; the default is for a missing one.
    if (Ref<IParam> param = m_params->GetParam(TVariant(name))) return param->GetValue().ToText();
    if (createIfMissing) SetStringParam(name, defaultValue);
    return std::string(defaultValue);
}

int TLevelRecord::GetLevelNumber() { return ParseInteger(GetName()).value_or(-1); }

void TLevelRecord::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    // The params are loaded through the concrete class, hence the cast; if it fails, they are left
    // as they are.
    if (Ref<IHierStorage> params = element->GetChild("params", 0))
        if (auto* own = dynamic_cast<TParamCollection*>(m_params.Get())) own->LoadFromStorage(params.Get());
}

void TLevelRecord::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    SaveAsChild(m_params.Get(), element, "params");
}

// --- TLevelRecordCollection -----------------------------------------------------------------

void TLevelRecordCollection::Init()
{
    TStaticCreationPersistItemCollection::Init();
    SetTagNames("levelrecords", "levelrecord");
    SetItemClass<TLevelRecord>();
}

void TLevelRecordCollection::AddLevelRecord(Ref<ILevelRecord> record)
{
    // The record is filed under the name it has now, so the name must be set before this call.
    if (record) AddByName(Ref<TAbstractObject>(std::move(record)));
}

void TLevelRecordCollection::LoadItem(IHierStorage* element)
{
    Ref<TAbstractObject> object = CreateItem(element);
    auto* record = dynamic_cast<TLevelRecord*>(object.Get());
    if (!record) return;
    // The record is filled before it is added, so the collection does not receive a half-read one.
    // The plain pointer stays valid because object holds the reference.
    record->LoadFromStorage(element);
    AddItem(object);
}

// --- TLevelRecordTable ----------------------------------------------------------------------

void TLevelRecordTable::Init()
{
    TPersistObject::Init();
    SetTagName("levelrecordtable");
    m_records = Create<TLevelRecordCollection>();
}

void TLevelRecordTable::SetInitParam(const std::string& name, const std::string& value)
{
    if (name == "name") SetName(value);
}

Ref<ILevelRecord> TLevelRecordTable::FindLevelRecord(int level)
{
    // The level is passed as text to look it up by name; a plain integer would address a position,
    // as in the loop of ApplyLoaded. Level 7 therefore finds "7" but not "007".
    return m_records->GetLevelRecord(TVariant(std::to_string(level)));
}

Ref<ILevelRecord> TLevelRecordTable::SetLevelRecord(int level, IParamCollection* params)
{
    Ref<ILevelRecord> record = FindLevelRecord(level);
    if (!record) {
        Ref<TLevelRecord> made = Create<TLevelRecord>();
        // Named before it is added, because the collection files it by name.
        made->SetName(std::to_string(level));
        m_records->AddLevelRecord(made);
        record = made;
    }
    // Without params the record is still made, so the call can serve just to obtain it.
    if (!params) return record;
    Ref<IParamCollection> own = record->GetParams();
    for (int i = 0; i < params->GetCount(); ++i) {
        Ref<IParam> param = params->GetParam(TVariant(i));
        // This merges rather than replaces: a record with Score 100 and Stars 2 that is given
        // Score 150 keeps Stars 2. Unnamed params are skipped.
        if (param && !param->GetName().empty()) own->SetValue(param->GetName(), param->GetValue());
    }
    return record;
}

TLevelRecordTable::TLoaded TLevelRecordTable::ReadElement(IHierStorage* element)
{
    TLoaded loaded;
    loaded.name = element->GetAttribute("name", TVariant("")).ToText();
    // Made even when the element has no "levelrecords" child, so ApplyLoaded can rely on a
    // collection being there.
    loaded.records = Create<TLevelRecordCollection>();
    if (Ref<IHierStorage> records = element->GetChild("levelrecords", 0))
        loaded.records->LoadFromStorage(records.Get());
    return loaded;
}

void TLevelRecordTable::ApplyLoaded(const TLoaded& loaded)
{
    SetName(loaded.name);
    // The record objects themselves pass into the table, not copies. A level the table already has
    // keeps its present record and values, so loading does not update it.
    for (int i = 0; i < loaded.records->GetCount(); ++i)
        m_records->AddLevelRecord(loaded.records->GetLevelRecord(TVariant(i)));
}

void TLevelRecordTable::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    // The child's tag must stay the one ReadElement looks for, or saved records would not be found
    // again.
    m_records->SaveToStorage(element->AddChild("levelrecords").Get());
}

// --- TLevelRecordTableCollection ------------------------------------------------------------

void TLevelRecordTableCollection::Init()
{
    TPersistCollection::Init();
    SetTagNames("levelrecordtables", "levelrecordtable");
}

void TLevelRecordTableCollection::AddTable(Ref<ILevelRecordTable> table)
{
    if (!table) return;
    const std::string name = table->GetName();
    Items().Add(Ref<TAbstractObject>(std::move(table)), false, name);
}

bool TLevelRecordTableCollection::SaveItem(TAbstractObject* item, IHierStorage* element)
{
    // Only saving goes through this collection; TLevelRecords::LoadFromStorage walks the table
    // elements itself.
    return SaveToElement(item, element);
}

// --- TLevelRecords --------------------------------------------------------------------------

void TLevelRecords::Init()
{
    TPersistObject::Init();
    SetTagName("highscores");
    m_tables = Create<TLevelRecordTableCollection>();
}

void TLevelRecords::SetInitParam(const std::string& name, const std::string& value)
{
    if (name == "level_record_table") m_tables->AddTable(Create<TLevelRecordTable>(value));
}

TLevelRecordTable* TLevelRecords::Table(std::string_view name)
{
    // Null for an unknown name or an object of another type; callers must test it.
    return dynamic_cast<TLevelRecordTable*>(m_tables->Items().GetByKey(name));
}

Ref<ILevelRecord> TLevelRecords::SetLevelRecord(IParamCollection* params, std::string_view tableName, int level)
{
    TLevelRecordTable* table = Table(tableName);
    return table ? table->SetLevelRecord(level, params) : nullptr;
}

void TLevelRecords::LoadFromStorage(IHierStorage* element)
{
    // Every table is read before any changes, so that a document that fails half-way changes
    // nothing.
    std::vector<std::pair<TLevelRecordTable*, TLevelRecordTable::TLoaded>> loaded;
    if (Ref<IHierStorage> tables = element->GetChild("levelrecordtables", 0)) {
        const int count = tables->GetChildCount("levelrecordtable");
        for (int i = 0; i < count; ++i) {
            Ref<IHierStorage> child = tables->GetChild("levelrecordtable", i);
            if (!child) continue;
            TLevelRecordTable* table = Table(child->GetAttribute("name", TVariant("")).ToText());
            // ReadElement is static and touches no table, so stopping part-way leaves only
            // temporary collections to be dropped. Elements naming an undeclared table are
            // skipped.
            if (table) loaded.emplace_back(table, TLevelRecordTable::ReadElement(child.Get()));
        }
    }
    for (const auto& [table, content] : loaded) table->ApplyLoaded(content);
}

void TLevelRecords::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    // Tables without records are handed over as well, and the tag has to match the one
    // LoadFromStorage asks for.
    m_tables->SaveToStorage(element->AddChild("levelrecordtables").Get());
}

} // namespace glint
