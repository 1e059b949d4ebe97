/*
 * Turns stored schedules into the sorted occurrences of a range of days. It gathers the schedules
 * that meet the range or have a move into it, loads their exceptions in one call, then walks each
 * rule day by day. Occurrences point into the schedules map, so that map must outlive them.
 */
#include "areas/schedules/occurrences.h"

#include <algorithm>

namespace qv::schedules {

Expansion expand(Store& store, days::Day from, days::Day to, std::size_t cap) {
  Expansion out;
  for (auto& s : store.meeting(from, to)) {
    auto id = s.id;
    out.schedules.emplace(std::move(id), std::move(s));
  }
  // Moves into the range whose original day lies outside it.
  std::vector<Move> moved_in;
  std::vector<DayKey> extra;
  for (auto& m : store.moved_into(from, to)) {
    // The day walk below already meets moves whose original day is in the range; keeping them here
    // would count them twice.
    if (m.original >= from && m.original <= to) continue;
    if (!out.schedules.count(m.schedule_id)) {
      auto s = store.find(m.schedule_id);
      if (!s || s->archived_at) continue;
      out.schedules.emplace(m.schedule_id, std::move(*s));
    }
    // Without this key the move would not be among the exceptions, and add() would drop the
    // occurrence at its original day.
    extra.emplace_back(m.schedule_id, m.original);
    moved_in.push_back(std::move(m));
  }
  const auto ex = store.exceptions(from, to, extra);

  auto add = [&](const Schedule& s, days::Day original) {
    const DayKey key{s.id, original};
    Occurrence o;
    o.schedule = &s;
    o.original = original;
    o.date = original;
    o.time_of_day = s.time_of_day;
    if (auto m = ex.moves.find(key); m != ex.moves.end()) {
      o.moved = true;
      o.date = m->second.date;
      o.time_of_day = m->second.time_of_day;
    }
    if (o.date < from || o.date > to) return;
    o.done = ex.done.count(key) > 0;
    o.skipped = ex.skipped.count(key) > 0;
    ++out.count;
    // Past the cap only the count grows; the ones kept are the first found, by schedule id, not
    // the earliest.
    if (out.occurrences.size() < cap) out.occurrences.push_back(o);
  };

  for (const auto& [id, s] : out.schedules) {
    const auto first = std::max(from, s.rule.starts_on);
    const auto last = s.rule.ends_on ? std::min(to, *s.rule.ends_on) : to;
    if (s.rule.freq == Freq::once) {
      if (s.rule.starts_on >= from && s.rule.starts_on <= to) add(s, s.rule.starts_on);
      continue;
    }
    for (auto d = first; d <= last; d = days::add(d, 1))
      if (falls_on(s.rule, d)) add(s, d);
  }
  for (const auto& m : moved_in) {
    const auto& s = out.schedules.at(m.schedule_id);
    if (falls_on(s.rule, m.original)) add(s, m.original);
  }
  std::sort(out.occurrences.begin(), out.occurrences.end(),
            [](const Occurrence& a, const Occurrence& b) {
              if (a.date != b.date) return a.date < b.date;
              if (a.time_of_day != b.time_of_day) return a.time_of_day < b.time_of_day;
              if (a.schedule->name != b.schedule->name) return a.schedule->name < b.schedule->name;
              if (a.schedule->id != b.schedule->id) return a.schedule->id < b.schedule->id;
              // Moves can put two occurrences of one schedule on the same day, so the original day
              // settles their order.
              return a.original < b.original;
            });
  return out;
}

}  // namespace qv::schedules
