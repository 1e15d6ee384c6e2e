// Placeholder until tools/variant_ranking writes the data.
#include "variant_ranking.h"

namespace corvu::internal {

const std::array<VariantRankingText, 4> kVariantRankings = {{
    {GameType::Plo5, 0, ""},
    {GameType::Plo6, 0, ""},
    {GameType::Plo8, 0, ""},
    {GameType::BigO, 0, ""},
}};

}  // namespace corvu::internal
