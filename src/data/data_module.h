#pragma once

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/translator.h"
#include "data/row_set.h"
#include "data/settings_store.h"

namespace marvolt {

struct CarInfo;

// A code and its translated label, one row of a lookup list.
using LookupList = std::vector<std::pair<int, QString>>;

// One found vehicle as the results list shows it: every column but the long texts and the
// picture, which a card reads by ID_RESULTS when it shows them (ReadResultTexts,
// ReadResultPicture), so the list stays small however many vehicles are stored.
struct ResultRow {
    int idResults = 0;
    int idSchedule = 0;
    QString carDescription;
    int engineCapacity = 0;
    int constructionYear = 0;
    QString firstRegistration;
    int mileage = 0;
    int price = 0;
    int id = 0;
    int transmission = 0;
    int fuel = 0;
    QDateTime dateAdded;
    int power = 0;
    int climatisation = 0;
    int doors = 0;
};

// The long texts of one found vehicle.
struct ResultTexts {
    QString description;
    QString dealer;
    QString features;
};

// The one connection to MARVOLT.FDB and every operation on it: the lookup lists, the
// settings store, the task list, the results list and the storing of found vehicles.
// It lives on the thread that creates it; all calls come from there. Every write is
// committed when it is made, so a crash or a kill loses nothing already stored.
class DataModule : public QObject {
    Q_OBJECT

  public:
    // Runs the start sequence on the database file at `databasePath`: connect, bring an older
    // schema up to date (UpgradeSchema; what the user should know goes to the debug output),
    // build the three lookup lists, open the task list. The results list stays empty until
    // ShowResults. Raises DatabaseError (see OpenConnection) when any step fails. Never
    // creates the file.
    explicit DataModule(const QString& databasePath, Translator translate = EnglishText,
                        QObject* parent = nullptr);
    ~DataModule() override;
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    QSqlDatabase Database() const { return database_; }
    SettingsStore& Settings() { return settings_; }

    // Builds the three lookup lists again in the translator's current language.
    void ReopenLookupLists();
    const LookupList& FuelList() const { return fuel_; }
    const LookupList& TransmissionList() const { return transmission_; }
    const LookupList& ClimatisationList() const { return climatisation_; }

    // Task list: every task with its make, plus the display columns MAKEMODEL,
    // REGISTRATION, MILEAGE, ENGINE_CAPACITY and PRICE.
    const RowSet& Tasks() const { return tasks_; }
    // The current row of the task list, -1 when it has no rows.
    int CurrentTaskRow() const { return currentTask_; }
    // ID_SCHEDULE of the current row, 0 when there is none.
    int CurrentTaskId() const;
    void SetCurrentTaskRow(int row);
    // Reopens the task list, raises tasksReopened and returns the cursor to the task that
    // was current, or to the first row when that task is gone.
    void RefreshTasks();
    // Deletes the task row; its results stay. The task list is not refreshed. False when
    // there was no such task.
    bool DeleteTask(int idSchedule);

    // Rebuilds the results list for one task, or for all tasks when idSchedule <= 0.
    // Removed results and results of deleted tasks are left out.
    void ShowResults(int idSchedule);
    const std::vector<ResultRow>& Results() const { return results_; }
    // Hands the loaded list over, leaving the results list empty.
    std::vector<ResultRow> TakeResults() { return std::exchange(results_, {}); }
    // The text of the results list's current statement; empty before the first ShowResults.
    const QString& ResultsStatement() const { return resultsStatement_; }
    // The long texts and the picture (empty when the vehicle had none) of the result with
    // this ID_RESULTS, read from the database on each call; nothing when there is no such
    // row. A removed result is still read: removal only takes it off the list.
    std::optional<ResultTexts> ReadResultTexts(int idResults) const;
    std::optional<QByteArray> ReadResultPicture(int idResults) const;
    // The long texts of these results, in the same order, read many at a time; empty texts for
    // an id without a row.
    std::vector<ResultTexts> ReadResultTexts(std::span<const int> idResults) const;
    // The highest ID_RESULTS stored so far, 0 for none.
    int LastResultId() const;
    // The vehicles stored after the result `idResults` (by ID_RESULTS), removed ones left out,
    // oldest first, without their pictures: what was stored meanwhile, by any program.
    std::vector<std::pair<int, CarInfo>> ResultsStoredAfter(int idResults) const;
    // Listing ids stored for a task, removed ones included.
    std::vector<int> KnownIds(int idSchedule);
    // Marks a result removed; the results list is not reloaded.
    void RemoveResult(int idResults);
    // Stores one found vehicle as a new RESULTS row; false, storing nothing, when its task
    // already has this listing (removed or not), as when two scanners of one task overlap.
    bool InsertResult(const CarInfo& carInfo);

    // From now on the change signals below follow every program's commits. For the module of
    // the program's own thread; one that only reads for a moment needs none.
    void FollowChanges();

  Q_SIGNALS:
    // Once FollowChanges was called: a commit of any program on the database, this one's
    // included, changed these rows: the found vehicles, the search tasks, the settings, the
    // scanning lease.
    void resultsChanged();
    void tasksChanged();
    void settingsChanged();
    void leaseChanged();
    // The task list was reopened by RefreshTasks; its rows may all have changed.
    void tasksReopened();
    // The current row of the task list moved (or the list was reopened).
    void currentTaskChanged();

  private:
    LookupList OpenLookupList(const char* format, const char* const (&labels)[3]);
    void OpenTasks();
    void ReleaseConnection();

    QString connectionName_;
    QSqlDatabase database_;
    Translator translate_;
    SettingsStore settings_;
    LookupList fuel_;
    LookupList transmission_;
    LookupList climatisation_;
    RowSet tasks_;
    int currentTask_ = -1;
    QString resultsStatement_;
    std::vector<ResultRow> results_;
    bool following_ = false;
};

}  // namespace marvolt
