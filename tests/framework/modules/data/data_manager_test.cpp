/*
 * Exercises the data manager against a real SQLite file from both sides: rows written with raw SQL
 * are read through the manager, and values set through the manager are checked as raw rows. A
 * value goes from a setter or a bound observable into the open store and reaches the file only on
 * a flush, so checks on store() and checks made after SaveData and OpenStore prove different
 * things. The remaining tests feed in wrong types and malformed text, and expect a default or an
 * exception while the stored value stays as it was.
 */
#include "framework/modules/data/data_manager.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/managers/managers.hpp"
#include "tests/framework/modules/data/data_fixture.hpp"

namespace datatest {
namespace {

using corvane::DateTime;
using corvane::DateTimeKind;
using corvane::Managers;

struct Progress {
  int count = 0;
  std::string title;
  float ratio = 0.f;
  // One visitor function serves both reading and writing, which is why the fields are passed as
  // mutable references. The JSON expected below has ratio before title, so the stored member order
  // does not follow the order of these calls.
  void VisitFields(engine::FieldVisitor& v) {
    v.Field("count", count);
    v.Field("title", title);
    v.Field("ratio", ratio);
  }
  // Compares ratio exactly, with no tolerance, so a record passes only if its float survives the
  // trip through JSON text bit for bit.
  friend bool operator==(const Progress&, const Progress&) = default;
};

// 2020-01-01 00:00:00 in ticks since year 1.
constexpr std::int64_t kTicks2020 = 637'134'336'000'000'000;
// A zone three hours east of UTC, without DST (POSIX TZ: the sign is reversed).
constexpr const char* kPlus3 = "XYZ-3";
// US Eastern rules, written out so that no time-zone database is needed.
constexpr const char* kEastern = "EST5EDT,M3.2.0,M11.1.0";

// The key is part of the message, so tests that compare against this line have to store their text
// under "Record".
const std::string kBadRecordLine = "[DataManager]: couldn't get correct data for serializable from key \"Record\"";

// ---- The persisted format, read: a store written with raw SQL, as an older build left it ----

TEST_F(DataTest, ReadsEveryEncodingFromAStoreWrittenByAnotherBuild) {
  ScopedTimeZone zone(kPlus3);
  // The fixture has already opened a store on this path. It must be closed and its file deleted
  // first, because the plain CREATE TABLE below fails if the table exists.
  RemoveStoreFile();
  // The second column is the type: 0 integer, 1 float, 2 text. A date-time is text holding one
  // signed 64-bit number, ticks in the low 62 bits and kind in the top two. For 637134336000000000
  // ticks, kind 1 adds 2^62 and gives 5248820354427387904; kind 2 sets the sign bit and gives
  // -8586237700854775808; kind 0 leaves the ticks as they are.
  ExecSql(
      "CREATE TABLE preferences(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
      "INSERT INTO preferences VALUES('Level', 0, 7), ('Volume', 1, 0.25), ('Sound', 0, 1), ('Other', 0, 2),"
      " ('Off', 0, 0), ('Name', 2, 'Corvane'), ('StampUtc', 2, '5248820354427387904'),"
      " ('StampLocal', 2, '-8586237700854775808'), ('StampPlain', 2, '637134336000000000'),"
      " ('StampNone', 2, '-1'), ('Record', 2, '{\"count\":3,\"ratio\":0.5,\"title\":\"x\"}');");
  OpenStore();
  // With an empty binder the manager initializes without binding anything, so the getters below
  // read rows that no binding has touched.
  MTestData& m = MakeManager(nullptr);

  // The defaults here differ from the stored values, so a read that wrongly fell back to its
  // default would fail instead of passing by chance.
  EXPECT_EQ(m.GetIntFromPrefs("Level", -5), 7);
  EXPECT_EQ(m.GetFloatFromPrefs("Volume", -5.f), 0.25f);
  EXPECT_TRUE(m.GetBoolFromPrefs("Sound", false));
  EXPECT_TRUE(m.GetBoolFromPrefs("Other", false)) << "any non-zero integer reads as true";
  EXPECT_FALSE(m.GetBoolFromPrefs("Off", true));
  EXPECT_EQ(m.GetStringFromPrefs("Name", "none"), "Corvane");
  EXPECT_EQ(m.GetDateTimeFromPrefs("StampUtc", {}), DateTime(kTicks2020, DateTimeKind::Utc));
  // Stored as UTC midnight; read back on the device's clock, three hours later.
  EXPECT_EQ(m.GetDateTimeFromPrefs("StampLocal", {}),
            DateTime(kTicks2020 + 3 * 3600 * DateTime::TICKS_PER_SECOND, DateTimeKind::Local));
  EXPECT_EQ(m.GetDateTimeFromPrefs("StampPlain", {}), DateTime(kTicks2020, DateTimeKind::Unspecified));
  const DateTime fallback = DateTime::FromCivil(1999, 12, 31, 23, 59, 59, DateTimeKind::Utc);
  EXPECT_EQ(m.GetDateTimeFromPrefs("StampNone", fallback), fallback) << "\"-1\" reads as the default";
  EXPECT_EQ(m.GetSerializedFromPrefs<Progress>("Record", {}), (Progress{3, "x", 0.5f}));
  EXPECT_TRUE(log().Lines().empty());
}

// ---- The persisted format, written: byte-exact rows of each encoding ----

TEST_F(DataTest, WritesEveryEncodingInItsStoredForm) {
  ScopedTimeZone zone(kPlus3);
  MTestData& m = MakeManager(nullptr);
  m.SetIntToPrefs("Level", -12);
  m.SetFloatToPrefs("Volume", 0.1f);
  m.SetBoolToPrefs("On", true);
  m.SetBoolToPrefs("Off", false);
  m.SetStringToPrefs("Name", "it's");
  m.SetDateTimeToPrefs("StampUtc", DateTime(kTicks2020, DateTimeKind::Utc));
  m.SetDateTimeToPrefs("StampLocal", DateTime::FromCivil(2020, 1, 1, 3, 0, 0, DateTimeKind::Local));
  m.SetDateTimeToPrefs("StampPlain", DateTime(kTicks2020, DateTimeKind::Unspecified));
  m.SetSerializableToPrefs("Record", Progress{3, "x", 0.5f});
  EXPECT_EQ(store().committedSaves(), 0) << "setters never flush";
  // RawRow reads through a connection of its own and sees only what has been committed, so the
  // flush has to come before the rows are compared.
  m.SaveData();

  struct Row {
    const char* key;
    const char* raw;  // type|storage class|SQL literal
  };
  // The raw column is what SQLite's quote() returns, so text appears as an SQL literal: the stored
  // it's has one apostrophe, which the literal doubles.
  const std::vector<Row> rows = {
      {"Level", "0|integer|-12"},
      // A float is kept as the double of the same value: 0.1f, not 0.1.
      {"Volume", "1|real|1.00000001490116119384e-01"},
      {"On", "0|integer|1"},
      {"Off", "0|integer|0"},
      {"Name", "2|text|'it''s'"},
      {"StampUtc", "2|text|'5248820354427387904'"},
      // 03:00 at UTC+3 is midnight UTC: kind 2 in the top bits makes it negative.
      {"StampLocal", "2|text|'-8586237700854775808'"},
      {"StampPlain", "2|text|'637134336000000000'"},
      {"Record", "2|text|'{\"count\":3,\"ratio\":0.5,\"title\":\"x\"}'"},
  };
  for (const Row& row : rows) EXPECT_EQ(RawRow(row.key), row.raw) << row.key;
}

// ---- Date-times through the store and a restart ----

TEST_F(DataTest, DateTimesRoundTripThroughTheFileInUtcAndLocalTime) {
  // The rules put daylight time between March and November, so the January and July cases get
  // different offsets: 08:30 local is 13:30 UTC in January and 12:30 UTC in July.
  ScopedTimeZone zone(kEastern);
  struct Case {
    const char* why;
    DateTime value;
  };
  // The position in this list becomes the key, so "T2" in the raw check at the end is the summer
  // case. Inserting a case before it would break that check.
  const std::vector<Case> cases = {
      {"UTC", DateTime::FromCivil(2026, 12, 22, 23, 1, 2, DateTimeKind::Utc, 345)},
      {"local in winter (UTC-5)", DateTime::FromCivil(2026, 1, 15, 8, 30, 0, DateTimeKind::Local)},
      {"local in summer (UTC-4)", DateTime::FromCivil(2026, 7, 15, 8, 30, 0, DateTimeKind::Local)},
      {"unspecified is kept as it is", DateTime::FromCivil(2026, 7, 15, 8, 30, 0, DateTimeKind::Unspecified)},
      {"the last tick of the calendar", DateTime(DateTime::MAX_TICKS, DateTimeKind::Utc)},
      {"the first tick", DateTime(0, DateTimeKind::Utc)},
  };
  {
    MTestData& m = MakeManager(nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) m.SetDateTimeToPrefs("T" + std::to_string(i), cases[i].value);
    m.SaveData();
  }
  OpenStore();
  // No second manager is spawned. The one already registered must read from the newly installed
  // store, not from the one that was open when the values were set.
  MTestData& m = *Managers::Resolve<MTestData>();
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(m.GetDateTimeFromPrefs("T" + std::to_string(i), {}), cases[i].value) << cases[i].why;

  // A summer local time is stored as its UTC instant: 08:30 EDT is 12:30 UTC.
  EXPECT_EQ(RawRow("T2"), "2|text|'" +
                              std::to_string(static_cast<std::int64_t>(
                                  static_cast<std::uint64_t>(
                                      DateTime::FromCivil(2026, 7, 15, 12, 30, 0, DateTimeKind::Utc).Ticks()) |
                                  (std::uint64_t{2} << 62))) +
                              "'");
}

TEST_F(DataTest, ALocalTimeBeforeUtcYearOneIsStoredAtTheCeilingAndReadsBack) {
  ScopedTimeZone zone(kPlus3);
  MTestData& m = MakeManager(nullptr);
  // 01:00 on 1 January of year 1 at UTC+3 is two hours before the first UTC tick.
  const DateTime early = DateTime::FromCivil(1, 1, 1, 1, 0, 0, DateTimeKind::Local);
  // 01:00 minus the three-hour offset is -2 hours, a negative tick count that the unsigned 62-bit
  // field cannot hold as it stands.
  m.SetDateTimeToPrefs("Early", early);
  const std::int64_t twoHours = 2 * 3600 * DateTime::TICKS_PER_SECOND;
  // The negative count wraps down from the top of the field. Two hours are 72,000,000,000 ticks,
  // so the tick bits hold 2^62 - 72,000,000,000. That stays below 2^62, so adding kind 2 in the
  // top two bits does not disturb it.
  const auto packed = static_cast<std::int64_t>(((std::uint64_t{1} << 62) - static_cast<std::uint64_t>(twoHours)) |
                                                (std::uint64_t{2} << 62));
  EXPECT_EQ(store().GetString("Early"), std::to_string(packed));
  EXPECT_EQ(m.GetDateTimeFromPrefs("Early", {}), early);
}

TEST_F(DataTest, AStoredDateTimeThatIsNoPackedNumberIsRaisedAndLeftInTheStore) {
  MTestData& m = MakeManager(nullptr);
  // The whole text must be one number: no words, no empty text, no trailing letters, and no
  // leading space, which C's strtoll would skip. The twenty nines overflow 64 bits. The last text
  // does fit, but unpacks to kind 2 with all 62 tick bits set, far beyond the calendar.
  for (const char* text : {"soon", "", "12abc", " 5", "99999999999999999999", "-4611686018427387905"}) {
    store().SetString("Stamp", text);
    EXPECT_THROW(m.GetDateTimeFromPrefs("Stamp", {}), std::invalid_argument) << '"' << text << '"';
    EXPECT_EQ(store().GetString("Stamp"), text);
  }
  store().SetString("Stamp", "soon");
  // Binds with saveOnChange on, the case that would write and flush at once. The exception has to
  // come before either, or the default would replace the text.
  EXPECT_THROW(m.BindDateTimeRP(m.Stamp, "Stamp", {}, true), std::invalid_argument);
  EXPECT_EQ(store().GetString("Stamp"), "soon") << "a failed binding writes nothing";
}

// ---- Bindings ----

TEST_F(DataTest, BindingAMissingKeyTakesTheDefaultAndCreatesTheKeyAtOnce) {
  // The binder captures this by reference and stays in a static after MakeManager returns, so
  // stamp has to live as long as the manager can still run its initialization.
  const DateTime stamp = DateTime::FromCivil(2024, 2, 29, 12, 0, 0, DateTimeKind::Utc);
  MTestData& m = MakeManager([&](MTestData& d) {
    d.BindIntRP(d.Level, "Level", 1, false);
    d.BindFloatRP(d.Volume, "Volume", 0.75f, false);
    d.BindBoolRP(d.Sound, "Sound", true, false);
    d.BindStringRP(d.Name, "Name", "hero", false);
    d.BindDateTimeRP(d.Stamp, "Stamp", stamp, false);
  });
  // No frame is stepped after the spawn, so these checks also require the bindings to be complete
  // when MakeManager returns.
  EXPECT_EQ(m.Level.Value(), 1);
  EXPECT_EQ(m.Volume.Value(), 0.75f);
  EXPECT_TRUE(m.Sound.Value());
  EXPECT_EQ(m.Name.Value(), "hero");
  EXPECT_EQ(m.Stamp.Value(), stamp);
  EXPECT_EQ(store().GetInt("Level"), 1);
  EXPECT_EQ(store().GetFloat("Volume"), 0.75f);
  EXPECT_EQ(store().GetInt("Sound"), 1);
  EXPECT_EQ(store().GetString("Name"), "hero");
  EXPECT_EQ(store().GetString("Stamp"), corvane::PrefsCodec::DateTimeText(stamp));
  EXPECT_EQ(store().committedSaves(), 0) << "saveOnChange false never flushes";
  EXPECT_EQ(Managers::Resolve<MTestData>(), &m);
}

TEST_F(DataTest, BindingLoadsTheStoredValueAndWritesEveryChange) {
  // Stored before the spawn, because the binding decides between stored value and default while
  // the manager initializes.
  store().SetInt("Level", 4);
  store().SetInt("Sound", 2);  // another writer's "true"
  MTestData& m = MakeManager([](MTestData& d) {
    d.BindIntRP(d.Level, "Level", 1, false);
    d.BindBoolRP(d.Sound, "Sound", false, false);
  });
  EXPECT_EQ(m.Level.Value(), 4);
  EXPECT_TRUE(m.Sound.Value());
  m.Level = 5;
  EXPECT_EQ(store().GetInt("Level"), 5);
  m.Sound = false;
  EXPECT_EQ(store().GetInt("Sound"), 0);
}

TEST_F(DataTest, SaveOnChangeFlushesAtBindAndOnEveryChangeButNotForAnEqualValue) {
  MTestData& m = MakeManager([](MTestData& d) {
    // The order of the two bindings matters: Level flushes as it binds, then Name writes its
    // default without a flush and leaves the store with a pending change.
    d.BindIntRP(d.Level, "Level", 1, true);
    d.BindStringRP(d.Name, "Name", "a", false);
  });
  EXPECT_EQ(store().committedSaves(), 1) << "flushed once at bind time";
  EXPECT_TRUE(store().HasUnsavedChanges()) << "Name was written after Level's flush, and not flushed";
  m.Level = 2;
  EXPECT_EQ(store().committedSaves(), 2);
  // The flush for Level = 2 committed Name's "a" as well, so the pending change seen next comes
  // from this write alone.
  m.Name = "b";
  EXPECT_TRUE(store().HasUnsavedChanges()) << "written but not flushed";
  EXPECT_EQ(store().committedSaves(), 2);

  // No change: nothing written, nothing flushed. The store skips equal writes and empty flushes by
  // itself, so the probe gives it something to lose: another writer's value for the key (a write would
  // replace it) and Name's pending change (a flush would commit it).
  store().SetInt("Level", 7);
  m.Level = 2;
  EXPECT_EQ(store().GetInt("Level"), 7) << "written for an equal value";
  EXPECT_EQ(store().committedSaves(), 2) << "flushed for an equal value";
  EXPECT_TRUE(store().HasUnsavedChanges());

  m.Level = 3;  // another binding's flush carries it to disk
  EXPECT_FALSE(store().HasUnsavedChanges());

  // Reopening drops what was only in memory, so the values below come from the file.
  OpenStore();
  EXPECT_EQ(store().GetInt("Level"), 3);
  EXPECT_EQ(store().GetString("Name"), "b");
}

TEST_F(DataTest, ResetDataEmptiesTheStoreAndOnlyAChangedValueComesBack) {
  // A key without a binding, to show that the reset empties the whole store and not just the bound
  // keys.
  store().SetInt("Unbound", 9);
  MTestData& m = MakeManager([](MTestData& d) {
    d.BindIntRP(d.Level, "Level", 1, true);
    d.BindStringRP(d.Name, "Name", "a", true);
  });
  m.Level = 6;
  m.ResetData();
  EXPECT_EQ(store().KeyCount(), 0u);
  EXPECT_EQ(m.Level.Value(), 6) << "bound values keep theirs in memory";
  // Level still holds 6 in memory here. Saving must not write bound values back, or the reset
  // would undo itself.
  m.SaveData();
  OpenStore();
  EXPECT_EQ(store().KeyCount(), 0u) << "the reset reached the file";
  // The store was reopened after the binding was made, so the write has to reach the store
  // installed now. Level has not changed since the reset and therefore stays absent.
  m.Name = "b";
  EXPECT_EQ(store().KeyCount(), 1u);
  EXPECT_EQ(store().GetString("Name"), "b");
  EXPECT_FALSE(store().HasKey("Level"));
}

TEST_F(DataTest, DisablingEndsTheBindingsAndEnablingReloadsFromTheStore) {
  MTestData& m = MakeManager([](MTestData& d) { d.BindIntRP(d.Level, "Level", 1, false); });
  m.Level = 3;
  m.SetEnabled(false);
  m.Level = 8;
  EXPECT_EQ(store().GetInt("Level"), 3) << "not written while disabled";
  m.SetEnabled(true);
  EXPECT_EQ(m.Level.Value(), 3) << "the stored value replaces the change made while disabled";
  // Shows that enabling restored the binding itself and did not just reload the value once.
  m.Level = 4;
  EXPECT_EQ(store().GetInt("Level"), 4);
}

// ---- Bad input: nothing is lost from the store ----

TEST_F(DataTest, AKeyHoldingAnotherTypeReadsAsTheDefaultAndKeepsItsValue) {
  store().SetString("Level", "seven");
  store().SetFloat("Name", 1.5f);
  store().SetInt("Volume", 3);
  store().SetInt("Stamp", 3);
  MTestData& m = MakeManager(nullptr);
  EXPECT_EQ(m.GetIntFromPrefs("Level", 2), 2);
  // A bool is stored as an integer, so this read fails the same type check as the one above and
  // logs the same line a second time.
  EXPECT_FALSE(m.GetBoolFromPrefs("Level", false));
  EXPECT_EQ(m.GetStringFromPrefs("Name", "n"), "n");
  // An integer is not widened: the stored 3 does not read as 3.0, and the default 0.5 is returned.
  EXPECT_EQ(m.GetFloatFromPrefs("Volume", 0.5f), 0.5f);
  EXPECT_EQ(m.GetDateTimeFromPrefs("Stamp", DateTime(5, DateTimeKind::Utc)), DateTime(5, DateTimeKind::Utc));
  // Five reads give five lines in call order, so a mismatch is reported on each read and not once
  // per key.
  EXPECT_EQ(log().Lines(engine::LogLevel::Error),
            (std::vector<std::string>{
                "[DataManager]: key \"Level\" holds a text value, not an integer; the default is used and the "
                "stored value is kept",
                "[DataManager]: key \"Level\" holds a text value, not an integer; the default is used and the "
                "stored value is kept",
                "[DataManager]: key \"Name\" holds a float value, not a text; the default is used and the stored "
                "value is kept",
                "[DataManager]: key \"Volume\" holds an integer value, not a float; the default is used and the "
                "stored value is kept",
                "[DataManager]: key \"Stamp\" holds an integer value, not a text; the default is used and the "
                "stored value is kept",
            }));
  EXPECT_EQ(store().GetString("Level"), "seven");
  EXPECT_EQ(store().GetFloat("Name"), 1.5f);
  EXPECT_EQ(store().GetInt("Volume"), 3);
}

TEST_F(DataTest, BindingAKeyOfAnotherTypeLeavesItIntactUntilTheValueChanges) {
  store().SetString("Level", "seven");
  // Puts "seven" in the file before the binding exists. With saveOnChange on, a default flushed at
  // bind time would overwrite it, and the reopen below would reveal that.
  store().Save();
  MTestData& m = MakeManager([](MTestData& d) { d.BindIntRP(d.Level, "Level", 1, true); });
  EXPECT_EQ(m.Level.Value(), 1);
  EXPECT_EQ(log().Lines(engine::LogLevel::Error).size(), 1u) << "reported once";
  EXPECT_EQ(store().GetString("Level"), "seven");
  EXPECT_EQ(Managers::Resolve<MTestData>(), &m) << "the game goes on";
  OpenStore();
  EXPECT_EQ(store().GetString("Level"), "seven") << "still in the file";
  m.Level = 2;  // the player's own progress is what is kept from now on
  EXPECT_EQ(store().GetInt("Level"), 2);
}

TEST_F(DataTest, RecordsThatYieldNoRecordLogAndReadAsTheDefault) {
  struct Case {
    const char* why;
    const char* text;
    std::string line;
  };
  // Only text that fails to parse adds a position to the log line. In {count: 3, counting from 1,
  // byte 2 is the c, where JSON needs a quoted name.
  const std::vector<Case> cases = {
      {"empty text", "", kBadRecordLine},
      {"JSON that is no object", "[1,2]", kBadRecordLine},
      {"JSON null", "null", kBadRecordLine},
      {"a member of the wrong kind", "{\"count\":\"three\"}", kBadRecordLine},
      {"not JSON at all", "{count: 3", kBadRecordLine + ": the text is not JSON (error at byte 2)"},
  };
  MTestData& m = MakeManager(nullptr);
  // Differs from a default-constructed Progress in count and title, so returning an empty record
  // instead of the caller's default would be caught.
  const Progress fallback{-1, "default", 0.f};
  for (const Case& c : cases) {
    // One manager serves the whole loop, so lines from the previous case must go before this one
    // is compared with exactly one expected line.
    log().Clear();
    store().SetString("Record", c.text);
    EXPECT_EQ(m.GetSerializedFromPrefs<Progress>("Record", fallback), fallback) << c.why;
    EXPECT_EQ(log().Lines(engine::LogLevel::Error), std::vector<std::string>{c.line}) << c.why;
    EXPECT_EQ(store().GetString("Record"), c.text) << c.why << ": the stored text is kept";
  }
}

TEST_F(DataTest, RecordsReadWhatTheyDeclareAndSkipTheRest) {
  MTestData& m = MakeManager(nullptr);
  const Progress fallback{-1, "default", 0.f};
  EXPECT_EQ(m.GetSerializedFromPrefs<Progress>("Record", fallback), fallback) << "absent key";
  // A record that parses is not merged with the caller's default: the missing title becomes "" and
  // not "default".
  store().SetString("Record", "{\"count\":4,\"newer\":[1]}");
  EXPECT_EQ(m.GetSerializedFromPrefs<Progress>("Record", fallback), (Progress{4, "", 0.f}))
      << "a missing member takes the record's own default; an unknown one is skipped";
  // The quote inside the title has to be escaped in the JSON, and 0.1f has no exact binary form,
  // so both would expose a lossy round trip.
  m.SetSerializableToPrefs("Record", Progress{1, "a\"b", 0.1f});
  EXPECT_EQ(m.GetSerializedFromPrefs<Progress>("Record", fallback), (Progress{1, "a\"b", 0.1f}));
  // An absent key, a missing member and an unknown member are normal input and log nothing, unlike
  // the malformed records above.
  EXPECT_TRUE(log().Lines().empty());
}

}  // namespace
}  // namespace datatest
