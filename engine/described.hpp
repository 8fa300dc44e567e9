// The plan's records, described once: each record's fields by name, in the
// order every codec writes and reads them. qz-plan's JSON writer and the
// WebAssembly writer walk these descriptions, and the page builds its reader
// from the same description, which the module hands it at start; so a field
// added here reaches every codec, under one name and in one place.
//
// A field is a text (std::string), a whole number (std::int64_t), a flag
// (bool), a list of records (std::vector of a described record), or a list
// or a number that may be absent (std::optional of either): the writers
// leave an absent one out, so a plan without it reads as before the field
// existed.
#pragma once

#include "engine.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace qz {

// Each calls visit(name, field) for every field of the record, in order.

template <class Visit> void describe(const Part& p, Visit&& visit) {
  visit("poz", p.poz);
  visit("part", p.part);
  visit("L", p.L);
  visit("angle", p.angle);
  visit("right", p.right);
  visit("n", p.n);
}

template <class Visit> void describe(const Pattern& p, Visit&& visit) {
  visit("code", p.code);
  visit("S", p.S);
  visit("source", p.source);
  visit("count", p.count);
  visit("rem", p.rem);
  visit("parts", p.parts);
  visit("net", p.net);
  visit("kerf", p.kerf);
  visit("trims", p.trims);
}

template <class Visit> void describe(const Order& o, Visit&& visit) {
  visit("code", o.code);
  visit("S", o.S);
  visit("bars", o.bars);
  visit("inventory", o.inventory);
  visit("purchase", o.purchase);
  visit("net", o.net);
  visit("cut", o.cut);
  visit("rem", o.rem);
  visit("trims", o.trims);
  visit("price", o.price);
}

template <class Visit> void describe(const Quality& q, Visit&& visit) {
  visit("code", q.code);
  visit("used", q.used);
  visit("bound", q.bound);
  visit("proven", q.proven);
  visit("bought", q.bought);
  visit("boughtBound", q.boughtBound);
  visit("onHand", q.onHand);
  visit("startUsed", q.startUsed);
  visit("cost", q.cost);
  visit("costBound", q.costBound);
}

template <class Visit> void describe(const Offcut& o, Visit&& visit) {
  visit("code", o.code);
  visit("L", o.L);
  visit("n", o.n);
}

template <class Visit> void describe(const Plan& p, Visit&& visit) {
  visit("patterns", p.patterns);
  visit("orders", p.orders);
  visit("totalBars", p.totalBars);
  visit("totalPieces", p.totalPieces);
  visit("K", p.K);
  visit("quality", p.quality);
  visit("offcuts", p.offcuts);
  visit("trimFront", p.trimFront);
  visit("trimEnd", p.trimEnd);
  visit("grip", p.grip);
}

// The kinds of field, as the module tells them to the page.
enum class Kind { text = 0, number = 1, flag = 2, list = 3, optionalList = 4, optionalNumber = 5 };

template <class T> struct ListOf : std::false_type {};
template <class R> struct ListOf<std::vector<R>> : std::true_type { using Record = R; };
template <class R> struct ListOf<std::optional<std::vector<R>>> : std::true_type {
  using Record = R;
};

template <class T> struct Optional : std::false_type {};
template <class T> struct Optional<std::optional<T>> : std::true_type {};

template <class T> constexpr Kind kindOf() {
  if constexpr (std::is_same_v<T, std::string>)
    return Kind::text;
  else if constexpr (std::is_same_v<T, bool>)
    return Kind::flag;
  else if constexpr (std::is_same_v<T, std::int64_t>)
    return Kind::number;
  else if constexpr (std::is_same_v<T, std::optional<std::int64_t>>)
    return Kind::optionalNumber;
  else if constexpr (Optional<T>::value) {
    static_assert(ListOf<T>::value, "only a list or a number may be absent");
    return Kind::optionalList;
  } else {
    static_assert(ListOf<T>::value, "a field is a text, a whole number, a flag or a list");
    return Kind::list;
  }
}

} // namespace qz
