#pragma once

#include "rules/ccPosition.h"

// Static exchange evaluation: what the side making a capture wins (or loses,
// negative) in centipawns if both sides go on capturing on its destination
// with their least valuable piece while it pays. Pins and checks are not
// looked at; cannon screens opened or closed by the exchange are. The
// position is changed while it works and left as it was.
int StaticExchange(TccPosition& pos, int move);

// The square of the least valuable piece of side that attacks sq, 0 when none.
int LeastValuableAttacker(const TccPosition& pos, int sq, int side);

// The value the exchange works with for a piece number (the king counts as
// more than everything else together).
int ExchangeValue(int piece);
