/*
 * Keeps score tables sorted from the highest score down, cuts them to their size, and carries them
 * to and from a storage tree. Calls on THighScores look a table up by name and pass to it. The
 * table checks the score, makes a record from its structure string, copies the matching params
 * into it and goes through InsertRecord, which loading uses too. Places follow from SortRecords
 * alone, so a changed score has to be followed by a sort before m_lastAdded is set. Records are
 * addressed by generated names drawn from one counter that all tables share.
 */
#include "game/records/high_scores.h"

#include <optional>
#include <utility>

#include "engine/foundation/log.h"
#include "engine/services/language.h"
#include "engine/services/params.h"
#include "engine/storage/hier_storage.h"
#include "game/records/player_text.h"

namespace glint {

namespace {

constexpr char kTag[] = "records";

int& RecordCounter()
{
    static int counter = 0;
    return counter;
}

std::string TextOf(IParamCollection* params, std::string_view name, std::string_view otherwise)
{
    return params->GetValue(name, TVariant(otherwise)).ToText();
}

// A record of the player's own: "Const" records belong to the table, not to a player.
bool IsPlayersOwn(IRecord* record, std::string_view player)
{
    // A record without "Const" counts as a player's. One without "Player" belongs to the empty
    // name, so params submitted without a player match such a record.
    Ref<IParamCollection> params = record->GetParams();
    return TextOf(params.Get(), "Player", "") == player && TextOf(params.Get(), "Const", "no") != "yes";
}

} // namespace

int NextRecordNumber() { return ++RecordCounter(); }
// Reset only while no table holds records: the next one made is "Record1" again, and a collection
// refuses a name it already has.
void ResetRecordNumbers() { RecordCounter() = 0; }

// --- TRecord --------------------------------------------------------------------------------

void TRecord::Init()
{
    TPersistObject::Init();
    SetTagName("record");
    m_params = NewParams();
    // SetName of this class does nothing, so the base version is called explicitly to give the
    // record its name.
    TNamedObject::SetName("Record" + std::to_string(NextRecordNumber()));
}

void TRecord::SetInitParam(const std::string& name, const std::string& value)
{
    // The value is the param's name, not its content. Add, SubmitRecord and LoadFromStorage later
    // fill only params that exist already.
    if (name == "param") m_params->SetValue(value, TVariant());
}

int TRecord::GetScore()
{
    // The -1 for a missing or unreadable score makes SortRecords place such a record below those
    // with a positive score.
    Ref<IParam> score = m_params->GetParam(TVariant("Score"));
    return score ? score->GetValue().ToInt().value_or(-1) : -1;
}

void TRecord::LoadFromStorage(IHierStorage* element)
{
    TPersistObject::LoadFromStorage(element);
    Ref<IHierStorage> params = element->GetChild("params", 0);
    if (!params) return;
    const int count = params->GetChildCount("param");
    for (int i = 0; i < count; ++i) {
        Ref<IHierStorage> param = params->GetChild("param", i);
        if (!param) continue;
        const std::string name = param->GetAttribute("name", TVariant("")).ToText();
        if (name.empty()) continue;
        // A name the record does not hold is passed over, and a param the element lacks keeps the
        // value it had.
        if (Ref<IParam> own = m_params->GetParam(TVariant(name)))
            own->SetValue(TVariant(Translate(param->GetText().ToText(), false)));
    }
}

void TRecord::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    Ref<IHierStorage> params = element->AddChild("params");
    for (int i = 0; i < m_params->GetCount(); ++i) {
        Ref<IParam> param = m_params->GetParam(TVariant(i));
        Ref<IHierStorage> child = params->AddChild("param");
        child->SetAttribute("name", TVariant(param->GetName()));
        // Loading translates the text: the value must come back as it is, not as a macro.
        child->SetText(TVariant(ProtectFromTranslation(param->GetValue().ToText())));
    }
}

// --- TRecordCollection ----------------------------------------------------------------------

void TRecordCollection::AppendRecord(Ref<IRecord> record)
{
    if (!record) return;
    // The name is copied first because the move below empties record, and C++ does not fix the
    // order in which the arguments of a call are evaluated.
    const std::string name = record->GetName();
    Items().Add(Ref<TAbstractObject>(std::move(record)), false, name);
}

void TRecordCollection::MoveRecord(IRecord* record, int position)
{
    if (record) Items().MoveItem(record->GetName(), TVariant(position), false);
}

// --- TRecordTable ---------------------------------------------------------------------------

void TRecordTable::Init()
{
    TPersistObject::Init();
    SetTagName("recordtable");
    m_records = Create<TRecordCollection>();
    m_lastAdded = -1;
}

void TRecordTable::SetInitParam(const std::string& name, const std::string& value)
{
    // Without "max_records" the size stays 0, and InsertRecord then trims away whatever it adds. A
    // new structure string shapes only the records made after it.
    if (name == "name") SetName(value);
    else if (name == "max_records") m_maxRecords = TVariant(value).ToInt().value_or(10);
    else if (name == "record_structure") m_recordStructure = value;
}

bool TRecordTable::IsHighScore(int score)
{
    // Zero and negative scores are refused even while places are free.
    if (score <= 0) return false;
    const int count = m_records->GetCount();
    if (count < m_maxRecords) return true;
    // The table is sorted, so the last record sets the bar for a full one, and the score must beat
    // it: with 500 in last place, 500 is refused and 501 gets in. A last score that is not a
    // number counts as 0.
    Ref<IRecord> last = m_records->GetRecord(TVariant(count - 1));
    if (!last) return false;
    Ref<IParam> lastScore = last->GetParams()->GetParam(TVariant("Score"));
    return lastScore && score > lastScore->GetValue().ToInt().value_or(0);
}

Ref<TRecord> TRecordTable::NewRecord() const { return Create<TRecord>(m_recordStructure); }

Ref<IRecord> TRecordTable::Add(IParamCollection* params, bool onlyForAFreePlayer)
{
    if (!params) return nullptr;
    Ref<IParam> given = params->GetParam(TVariant("Score"));
    if (!given) return nullptr;
    // Text that is not a number becomes -1 and is refused by the same test as a zero score.
    const int score = given->GetValue().ToInt().value_or(-1);
    if (score <= 0 || !IsHighScore(score)) return nullptr;
    if (onlyForAFreePlayer && !IsPlayerFree(TextOf(params, "Player", ""))) return nullptr;
    Ref<TRecord> record = NewRecord();
    Ref<IParamCollection> own = record->GetParams();
    // The values must be in place before InsertRecord, because its sort reads Score. A param the
    // caller does not give stays empty.
    for (int i = 0; i < own->GetCount(); ++i) {
        Ref<IParam> param = own->GetParam(TVariant(i));
        if (Ref<IParam> value = params->GetParam(TVariant(param->GetName()))) param->SetValue(value->GetValue());
    }
    InsertRecord(record);
    return record;
}

Ref<IRecord> TRecordTable::AddRecord(IParamCollection* params) { return Add(params, false); }
Ref<IRecord> TRecordTable::AddRecordIfPlayerFree(IParamCollection* params) { return Add(params, true); }

bool TRecordTable::IsPlayerFree(std::string_view player)
{
    for (int i = 0; i < m_records->GetCount(); ++i)
        if (IsPlayersOwn(m_records->GetRecord(TVariant(i)).Get(), player)) return false;
    return true;
}

bool TRecordTable::SubmitRecord(IParamCollection* params)
{
    if (!params) return false;
    const std::string player = TextOf(params, "Player", "");
    Ref<IParam> given = params->GetParam(TVariant("Score"));
    // An absent Score and one that is not a number both end as an empty optional, which is logged
    // here; Add refuses them silently.
    const std::optional<int32_t> score = given ? given->GetValue().ToInt() : std::nullopt;
    if (!score) {
        LogError(kTag, "a record submitted to " + GetName() + " has no numeric Score: not taken");
        return false;
    }
    // The bar is the table's last place, not the player's old score. In a full table of 900, 700
    // and 500 where 700 is the player's, 600 passes and replaces it, yet the result is false
    // because the order stays the same; 950 moves to the front and gives true.
    if (!IsHighScore(*score)) return false;
    for (int i = 0; i < m_records->GetCount(); ++i) {
        Ref<IRecord> record = m_records->GetRecord(TVariant(i));
        if (!IsPlayersOwn(record.Get(), player)) continue;
        // Replaced even by a lower score: the table holds the player's latest result.
        Ref<IParamCollection> own = record->GetParams();
        for (int p = 0; p < own->GetCount(); ++p) {
            Ref<IParam> param = own->GetParam(TVariant(p));
            if (Ref<IParam> value = params->GetParam(TVariant(param->GetName()))) param->SetValue(value->GetValue());
        }
        // The count has not grown, so nothing is trimmed. The index is looked up after the sort
        // because the record may have moved, and it is marked even when the result is false.
        const bool moved = SortRecords();
        m_lastAdded = m_records->IndexOf(record->GetName());
        return moved;
    }
    // The score has just qualified and the table is unchanged since, so the same test inside
    // AddRecord passes too and its result is not looked at.
    AddRecord(params);
    return true;
}

void TRecordTable::Clear()
{
    m_lastAdded = -1;
    m_records->Clear();
}

void TRecordTable::InsertRecord(const Ref<TRecord>& record)
{
    m_records->AppendRecord(record);
    SortRecords();
    // Taken after the sort, which settles the place. The trim removes from the end, so the places
    // of the records that stay do not shift.
    m_lastAdded = m_records->IndexOf(record->GetName());
    // The test against 0 ends the loop when the size is negative, where the first condition holds
    // even for an empty table.
    while (m_records->GetCount() > m_maxRecords && m_records->GetCount() > 0)
        m_records->Delete(TVariant(m_records->GetCount() - 1));
}

bool TRecordTable::SortRecords()
{
    const int count = m_records->GetCount();
    std::vector<int> scores;
    scores.reserve(static_cast<std::size_t>(count));
    // The scores are read once into a parallel list in which index i stands for record i, so each
    // move below has to be made in both.
    for (int i = 0; i < count; ++i) scores.push_back(m_records->GetRecord(TVariant(i))->GetScore());
    bool inOrder = true;
    // Equal neighbours count as in order: 900, 700, 700 returns here untouched.
    for (int i = 1; i < count && inOrder; ++i) inOrder = scores[i] <= scores[i - 1];
    if (inOrder) return false;

    // NOTE: this exact procedure fixes the order of equal scores (a new record goes after an
    // older one of the same score), which the saved tables rely on; a stable sort would not
    // give the same order for every table.
    for (int k = count - 1; k >= 0; --k) {
        // Places 0 to k are still unsorted, and each pass moves their highest score to the end:
        // 500, 300, 400 becomes 300, 400, 500, then 300, 500, 400, then 500, 400, 300. Among equal
        // highest scores place 0 wins, otherwise the one furthest back, so 8, 9, 9 ends with the
        // second 9 ahead of the first.
        int candidate = 0;
        for (int j = k; j >= 1; --j)
            if (scores[j] > scores[candidate]) candidate = j;
        Ref<IRecord> record = m_records->GetRecord(TVariant(candidate));
        m_records->MoveRecord(record.Get(), count - 1);
        const int moved = scores[candidate];
        scores.erase(scores.begin() + candidate);
        scores.push_back(moved);
    }
    return true;
}

TRecordTable::TLoaded TRecordTable::ReadElement(IHierStorage* element)
{
    TLoaded loaded;
    loaded.name = element->GetAttribute("name", TVariant("")).ToText();
    Ref<IHierStorage> records = element->GetChild("records", 0);
    if (!records) return loaded;
    const int count = records->GetChildCount("record");
    for (int i = 0; i < count; ++i) {
        Ref<IHierStorage> child = records->GetChild("record", i);
        if (!child) continue;
        // Making a record draws a number from the shared counter, even if the record is trimmed
        // away later.
        Ref<TRecord> record = NewRecord();
        record->LoadFromStorage(child.Get());
        loaded.records.push_back(std::move(record));
    }
    return loaded;
}

void TRecordTable::ApplyLoaded(TLoaded loaded)
{
    SetName(loaded.name);
    // The records join those the table already holds, without the IsHighScore test; the trim drops
    // what falls past the end. Saved records come highest first, so in an empty table each stays
    // where it is appended and equal scores keep their saved order.
    for (const Ref<TRecord>& record : loaded.records) InsertRecord(record);
    m_lastAdded = -1;
}

void TRecordTable::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    Ref<IHierStorage> records = element->AddChild("records");
    for (int i = 0; i < m_records->GetCount(); ++i) {
        Ref<IHierStorage> child = records->AddChild("record");
        SaveToElement(m_records->Items().GetByIndex(i), child.Get());
    }
}

// --- TRecordTableCollection -----------------------------------------------------------------

void TRecordTableCollection::AddTable(Ref<IRecordTable> table)
{
    if (!table) return;
    const std::string name = table->GetName();
    Items().Add(Ref<TAbstractObject>(std::move(table)), false, name);
}

// --- THighScores ----------------------------------------------------------------------------

void THighScores::Init()
{
    TPersistObject::Init();
    SetTagName("highscores");
    m_tables = Create<TRecordTableCollection>();
}

void THighScores::SetInitParam(const std::string& name, const std::string& value)
{
    if (name == "record_table") m_tables->AddTable(Create<TRecordTable>(value));
}

TRecordTable* THighScores::Table(std::string_view name)
{
    // A missing key and an object of another type both give null, which the callers test for.
    return dynamic_cast<TRecordTable*>(m_tables->Items().GetByKey(name));
}

bool THighScores::IsHighScore(int score, std::string_view tableName)
{
    TRecordTable* table = Table(tableName);
    return table && table->IsHighScore(score);
}

Ref<IRecord> THighScores::AddRecord(IParamCollection* params, std::string_view tableName)
{
    TRecordTable* table = Table(tableName);
    return table ? table->AddRecord(params) : nullptr;
}

Ref<IRecord> THighScores::AddRecordIfPlayerFree(IParamCollection* params, std::string_view tableName)
{
    TRecordTable* table = Table(tableName);
    return table ? table->AddRecordIfPlayerFree(params) : nullptr;
}

bool THighScores::SubmitRecord(IParamCollection* params, std::string_view tableName)
{
    TRecordTable* table = Table(tableName);
    return table && table->SubmitRecord(params);
}

void THighScores::ClearAll()
{
    for (int i = 0; i < m_tables->GetCount(); ++i) m_tables->GetTable(TVariant(i))->Clear();
}

void THighScores::ResetLastAdded()
{
    for (int i = 0; i < m_tables->GetCount(); ++i) m_tables->GetTable(TVariant(i))->ResetLastAdded();
}

void THighScores::LoadFromStorage(IHierStorage* element)
{
    // Every table is read before any changes, so that a document that fails half-way changes
    // nothing.
    std::vector<std::pair<TRecordTable*, TRecordTable::TLoaded>> loaded;
    if (Ref<IHierStorage> tables = element->GetChild("recordtables", 0)) {
        const int count = tables->GetChildCount("recordtable");
        for (int i = 0; i < count; ++i) {
            Ref<IHierStorage> child = tables->GetChild("recordtable", i);
            if (!child) continue;
            TRecordTable* table = Table(child->GetAttribute("name", TVariant("")).ToText());
            // An element whose name matches no table is skipped, since loading makes no tables.
            // The plain pointers stay valid until the second loop because m_tables is not changed
            // in between.
            if (table) loaded.emplace_back(table, table->ReadElement(child.Get()));
        }
    }
    for (auto& [table, content] : loaded) table->ApplyLoaded(std::move(content));
}

void THighScores::SaveToStorage(IHierStorage* element)
{
    TPersistObject::SaveToStorage(element);
    Ref<IHierStorage> tables = element->AddChild("recordtables");
    for (int i = 0; i < m_tables->GetCount(); ++i) {
        Ref<IHierStorage> child = tables->AddChild("recordtable");
        SaveToElement(m_tables->Items().GetByIndex(i), child.Get());
    }
}

void THighScores::LoadHighScores(bool fromProgramFolder)
{
    m_file.Load(fromProgramFolder ? TFileSource::ProgramFolder : TFileSource::PlayersElseProgramFolder);
}

} // namespace glint
