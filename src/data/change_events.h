#pragma once

namespace marvolt {

// The events that the database's triggers post at each commit that changes these tables, to
// every program attached (the one that made the change too). They carry no rows: a program
// reads what changed.
inline constexpr char kResultsChangedEvent[] = "marvolt_results";
inline constexpr char kTasksChangedEvent[] = "marvolt_tasks";
inline constexpr char kSettingsChangedEvent[] = "marvolt_settings";
inline constexpr char kLeaseChangedEvent[] = "marvolt_lease";

}  // namespace marvolt
