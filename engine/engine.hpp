// The cutting-plan engine: number rules, validation, packing and the choice
// among stock strategies. No I/O; failures are values, never exceptions.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qz {

// Lengths are whole thousandths of a millimetre, held in doubles that are
// checked to be safe integers before they are used as int64.
using units = std::int64_t;
inline constexpr units unit = 1000;

// A failure names a text of the interface text table and the detail the
// page appends to it.
struct Failure {
  int text = 0;
  std::string detail;
};

template <class T> struct Result {
  std::optional<T> value;
  Failure failure;
  bool ok() const { return value.has_value(); }
  static Result fail(int text, std::string detail = {}) {
    return Result{std::nullopt, Failure{text, std::move(detail)}};
  }
};

// Seven texts (five or six are accepted): code, position, part, length,
// quantity, left angle, right angle.
using CutRow = std::vector<std::string>;
// Three texts: code, length, quantity on hand.
using StockRow = std::array<std::string, 3>;

struct StockEntry {
  units S = 0;
  std::int64_t n = 0;
};
// Insertion-ordered: codes in the order of their first stock row.
using StockMap = std::vector<std::pair<std::string, std::vector<StockEntry>>>;

// Four texts: code, length, price, and "bar" or "m" for what the price is
// for; price and per empty for a length without a price.
using BuyRow = std::array<std::string, 4>;

// A length that can be bought, and the price of one bar of it in
// thousandths of the price's unit; without prices a bar costs its length.
struct Buyable {
  units S = 0;
  std::optional<units> price;
};
// The buyable lengths by code, codes in the order of their first row; the
// code "" holds those of every code without rows of its own. A code with
// none buys the default stock length at no price.
using BuyMap = std::vector<std::pair<std::string, std::vector<Buyable>>>;

struct Part {
  std::string poz, part;
  units L = 0;
  std::string angle, right;
  std::int64_t n = 0;
};

// With the saw's terms on, a bar's trims stand beside its pieces, kerf and
// remnant: net + kerf + trims + rem = S, rem still what is left behind the
// last piece without the end trim. Absent, the records read as before.
struct Pattern {
  std::string code;
  units S = 0;
  std::string source; // "inventory" or "purchase"
  std::int64_t count = 0;
  units rem = 0;
  std::vector<Part> parts;
  units net = 0, kerf = 0;
  std::optional<units> trims;
};

// price: of one bar bought, where the order buys bars at a price.
struct Order {
  std::string code;
  units S = 0;
  std::int64_t bars = 0, inventory = 0, purchase = 0;
  units net = 0, cut = 0, rem = 0;
  std::optional<units> trims;
  std::optional<units> price;
};

// How close a plan comes to the least material, for one profile code: the
// length of the bars it cuts, a bound below which no packing of the code's
// pieces within its stock can go, and whether the plan is proven to use the
// least material that any such packing can. Beside it the purchase: the
// length of the bars the plan buys, and a bound below which no packing's
// purchase can go: the relaxation with bars on hand free and bought bars
// at their length, rounded up to whole bars of the default length (where
// nothing is on hand every bar is bought, and it is the material's bound);
// never above the plan's own figure.
//
// Under "stock", whose plan buys the least first, the material is bounded
// among the packings that buy no more than the plan: bound is the least
// material possible at that purchase, and proven says that the plan buys
// boughtBound and uses bound, the least of both in that order. A code with
// nothing on hand reads as under "optimal".
//
// With buyable lengths listed, the purchase is also told in money: cost,
// what the plan's bought bars cost at their prices (their length where a
// code has no prices, so it is bought), and costBound, below which no
// packing's purchase costs: the relaxation with bars on hand free and
// bought bars at their price, rounded up to the least that whole bars
// bought, whose room holds the pieces beside the bars on hand, cost. Under
// "stock" the cost comes first, and proven says that the plan costs
// costBound and uses bound, the least material at that purchase.
struct Quality {
  std::string code;
  units used = 0, bound = 0;
  bool proven = false;
  units bought = 0, boughtBound = 0;
  // The length of the code's bars on hand that can take a piece, and the
  // material of the plan the strategy started from: "best"'s under
  // "optimal" and "stock", the plan's own under the others. What a plan
  // cuts less than its start, and buys more than needed, is its trade.
  units onHand = 0, startUsed = 0;
  std::optional<units> cost, costBound;
};

// Offcuts a plan leaves of one length: a remnant kept for later jobs, one
// per bar.
struct Offcut {
  std::string code;
  units L = 0;
  std::int64_t n = 0;
};

struct Plan {
  std::vector<Pattern> patterns;
  std::vector<Order> orders;
  std::int64_t totalBars = 0, totalPieces = 0;
  units K = 0;
  // One per profile code, in the order of the codes' first records; filled
  // under every strategy.
  std::vector<Quality> quality;
  // Only with the minimum offcut length set: absent, the plan reads as
  // before the setting existed.
  std::optional<std::vector<Offcut>> offcuts;
  // Only with the saw's terms on, as are the trims of every record.
  std::optional<units> trimFront, trimEnd, grip;
};

// Number rules.
double num(std::string_view text);   // NaN when unreadable, 0 for empty
double round(double v);              // nearest, halves toward +infinity
double scale(std::string_view text); // round(num(text) * unit)
double mm(double u);                 // round(u) / unit
bool safe(double v);                 // whole and |v| <= 2^53 - 1

// The saw's terms, which every bar of every strategy obeys: trimming takes
// trimFront off the front of a bar and trimEnd off its end, each length
// with its own cut; the pieces and their kerf stand between the trims; and
// what is left behind the last piece, the end trim included, is nothing or
// at least the grip, which the saw holds while it cuts that piece. All 0:
// the bar is cut whole, as before the terms existed.
//
// In the packing's terms a bar of length S holds pieces of a total cost (length
// plus kerf) up to its room, the length between the trims less what the grip
// keeps beyond the end trim; where no end trim is taken the last piece may
// also end the bar, so loads in the band of the grip below the room are
// refused, and a load of the room itself is not.
struct Saw {
  units trimFront = 0, trimEnd = 0, grip = 0;
  bool on() const { return trimFront > 0 || trimEnd > 0 || grip > 0; }
  units trims() const { return trimFront + trimEnd; }
  // What stays behind the room, beyond the trims, on every bar.
  units held() const { return trimEnd > 0 ? std::max<units>(grip - trimEnd, 0) : 0; }
  units room(units S) const { return S - trims() - held(); }
  units band() const { return trimEnd > 0 ? 0 : grip; }
  // Whether a bar of this room takes pieces of this total cost.
  bool takes(units room, units load) const {
    return load >= 0 && (load == room || load <= room - band());
  }
  // How many pieces of one cost a bar with left room takes in a row: while
  // what is left stays clear of the band, and one more where that last
  // piece fills the bar exactly.
  std::int64_t inRow(units left, units cost) const {
    std::int64_t n = left >= band() ? (left - band()) / cost : 0;
    return left - n * cost == cost ? n + 1 : n;
  }
};

// The settings of a job, one record that every caller reads once: the
// default stock length, the kerf, the minimum usable offcut length (0: off)
// and the saw's terms.
struct Settings {
  units S = 0, K = 0;
  units offcut = 0;
  Saw saw;
  BuyMap buy;
};
// The settings rule over the default stock length and kerf field texts and
// the number of non-empty cut rows, the rest of the record left empty;
// fails with text 51.
Result<Settings> settings(std::string_view stock, std::string_view kerf, std::size_t cutRows);

// The saw's terms from the front trim, end trim and grip field texts, each
// empty for 0; fails with text 125 for a value that is no length, and with
// text 126 where a bar of the default length would take no piece.
Result<Saw> sawSetting(std::string_view front, std::string_view end, std::string_view grip,
                       const Settings& settings);

// The buy rule over the buyable length rows: blank rows are passed over; a
// row whose length is no length longer than the kerf, whose price is no
// number of at least 0, whose per is neither "bar" nor "m" beside a price
// or stands without one, or whose length its code lists already, fails with
// text 136, and a code whose rows are priced in part with text 137; both
// with the row's number, counted from 1.
Result<BuyMap> buySetting(units K, const std::vector<BuyRow>& rows);

// What a bar of length S costs at a price per metre, both in thousandths:
// to the nearest thousandth, halves up; the one rounding of such a price.
units barPrice(units perMetre, units S);

// The lengths a code buys: its own rows, else the rows for every code, else
// the default stock length at no price.
std::vector<Buyable> buyableOf(const Settings& settings, const std::string& code);

// The minimum usable offcut length field text in units, 0 (off) when empty;
// fails with text 114.
Result<units> offcutSetting(std::string_view text);

// The remnants at least `least` long, per code and length, by code in the
// collation and then by length; a pattern counts once per bar.
std::vector<Offcut> offcuts(const Plan& plan, units least);

// Fills the plan's offcut list when the setting is on, and leaves it absent
// when off.
void keepOffcuts(Plan& plan, units least);

// The stock rule; fails with text 72 and the upper-case code.
Result<StockMap> getStockMap(units K, const std::vector<StockRow>& rows);

Result<Plan> optimizeTrial(const std::vector<CutRow>& data, const Settings& settings,
                           const StockMap& stockMap, std::string_view priority);

// How good a packing is: the total remnant (with the trims, so that it
// stays the material beyond the pieces and kerf), then what the bars bought
// cost (their length without prices), then the bars; less is better in each.
struct Score {
  units rem = 0, cost = 0;
  std::int64_t bars = 0;
};
Score score(const Plan& plan);
// Negative when a scores better than b, zero when they score alike.
int compare(const Plan& a, const Plan& b);

// Follows a long "optimal" or "stock" run: called every so many steps with
// the work done, the material between the best plan found so far and the
// bound over all codes (under "stock" with the purchase above its bound
// added, in length: at prices the length bought beyond need), and a function that builds that whole plan (finished codes, the code
// under search at its best so far, the codes still waiting at their "best"
// packing) for a caller that wants to keep it.
class Watcher {
public:
  virtual ~Watcher() = default;
  virtual void progress(std::int64_t steps, units gap, const std::function<Plan()>& best) = 0;
};

// Under the saw's terms the greedy strategies place each piece as before, in
// the tightest open bar that takes it, and a bar takes it where the piece
// fills its room exactly or leaves room for the grip's band; a new bar comes
// from the stock length the strategy chooses among those that take the
// piece ("short" the shortest, "long" the longest, "fit" the one whose room
// leaves the least over whole pieces), or, once no bar on hand takes it, is
// bought, of the buyable length the same rule chooses among the code's.
// A run of pieces of one item goes into a bar while each leaves it clear of
// the band, and one more where that one fills it.
//
// "best" chooses among "short", "long" and "fit" per code; "optimal" searches
// each code for the packing with the least material, starting from "best";
// "stock" for the packing that buys the least and, at that purchase, uses
// the least material, then the fewest bars, starting from "best" too, so
// it never buys more than "best" does (with prices: the purchase that costs
// the least, then the least material, then the fewest bars; "optimal" takes
// the cheaper of packings of equal material). Both are bounded in steps, not
// time, and give one plan for one input in every build: codeSteps is what
// each code's search may take, 0 for a budget sized to the code (100
// million steps, a fraction of a second natively, for a code of up to 40
// lengths, growing with the square of its lengths beyond, to at most 50
// times that). With a minimum offcut length they prefer, among packings
// equal in all their goals, the one that leaves the least scrap (remnants
// shorter than it). With the saw's terms on, the plan carries them and every
// record its trims.
Result<Plan> optimize(const std::vector<CutRow>& data, const Settings& settings,
                      const StockMap& stockMap, std::string_view priority = "best",
                      Watcher* watcher = nullptr, std::int64_t codeSteps = 0);

} // namespace qz
