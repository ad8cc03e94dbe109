/*
 * Computes a multiplier, a time reference and a bounded estimate for each model family and age
 * group from one set of averages. Two coefficient tables hold the equations, and the family number
 * selects the table: those from kFirstCoaleDemeny on use the Trussell rows, the ones below it the
 * Palloni-Heligman rows. estimate first derives the two parity ratios and the proportions dead,
 * which all families share, and then evaluates the equations. multiplier_ratio_coefficients reads
 * the same tables, so its figures agree with those the estimates were made with.
 */
#include "engine/estimate.h"

namespace zelk {

namespace {

// Each coefficient is the single-precision value of its four-decimal number; it is widened
// to double where it is used.
struct TrussellRow {
  // The multiplier is k_a + k_b * P(1)/P(2) + k_c * P(2)/P(3).
  float k_a, k_b, k_c;
  // The time reference has the same form with its own three coefficients.
  float t_a, t_b, t_c;
};
struct PalloniHeligmanRow {
  // k_d is the weight of the mean age, a term that the Trussell rows do not have and that enters
  // the multiplier only.
  float k_a, k_b, k_c, k_d;
  float t_a, t_b, t_c;
};

// NORTH, SOUTH, EAST, WEST by age group 15-19 .. 45-49.
constexpr std::array<std::array<TrussellRow, kAgeGroups>, 4> kTrussell = {{
    // NORTH (family 6)
    {{
        {1.1119f, -2.9287f, 0.8507f, 1.0921f, 5.4732f, -1.9672f},    // 15-19
        {1.2390f, -0.6865f, -0.2745f, 1.3207f, 5.3751f, 0.2133f},    // 20-24
        {1.1884f, 0.0421f, -0.5156f, 1.5996f, 2.6268f, 4.3701f},     // 25-29
        {1.2046f, 0.3037f, -0.5656f, 2.0779f, -1.7908f, 9.4126f},    // 30-34
        {1.2586f, 0.4236f, -0.5898f, 2.7705f, -7.3403f, 14.9352f},   // 35-39
        {1.2240f, 0.4222f, -0.5456f, 4.1520f, -12.2448f, 19.2349f},  // 40-44
        {1.1772f, 0.3486f, -0.4624f, 6.9650f, -13.9160f, 19.9542f},  // 45-49
    }},
    // SOUTH (family 7)
    {{
        {1.0819f, -3.0005f, 0.8689f, 1.0900f, 5.4443f, -1.9721f},    // 15-19
        {1.2846f, -0.6181f, -0.3024f, 1.3079f, 5.5568f, 0.2021f},    // 20-24
        {1.2223f, 0.0851f, -0.4704f, 1.5173f, 2.6755f, 4.7471f},     // 25-29
        {1.1905f, 0.2631f, -0.4487f, 1.9399f, -2.2739f, 10.3876f},   // 30-34
        {1.1911f, 0.3152f, -0.4291f, 2.6157f, -8.4819f, 16.5153f},   // 35-39
        {1.1564f, 0.3017f, -0.3958f, 4.0794f, -13.8308f, 21.1866f},  // 40-44
        {1.1307f, 0.2596f, -0.3538f, 7.1796f, -15.3880f, 21.7892f},  // 45-49
    }},
    // EAST (family 8)
    {{
        {1.1461f, -2.2536f, 0.6259f, 1.0959f, 5.5864f, -1.9949f},    // 15-19
        {1.2231f, -0.4301f, -0.2245f, 1.2921f, 5.5897f, 0.3631f},    // 20-24
        {1.1593f, 0.0581f, -0.3479f, 1.5021f, 2.4692f, 5.0927f},     // 25-29
        {1.1404f, 0.1991f, -0.3487f, 1.9347f, -2.6419f, 10.8533f},   // 30-34
        {1.1540f, 0.2511f, -0.3506f, 2.6197f, -8.9693f, 17.0981f},   // 35-39
        {1.1336f, 0.2556f, -0.3428f, 4.1317f, -14.3550f, 21.8247f},  // 40-44
        {1.1201f, 0.2362f, -0.3268f, 7.3657f, -15.8083f, 22.3005f},  // 45-49
    }},
    // WEST (family 9); t: b(1) of 15-19 is 5.5628 as in the published Trussell (1975) table.
    {{
        {1.1415f, -2.7070f, 0.7663f, 1.0970f, 5.5628f, -1.9956f},    // 15-19
        {1.2563f, -0.5381f, -0.2637f, 1.3062f, 5.5677f, 0.2962f},    // 20-24
        {1.1851f, 0.0633f, -0.4177f, 1.5305f, 2.5528f, 4.8962f},     // 25-29
        {1.1720f, 0.2341f, -0.4272f, 1.9991f, -2.4261f, 10.4282f},   // 30-34
        {1.1865f, 0.3080f, -0.4452f, 2.7632f, -8.4065f, 16.1787f},   // 35-39
        {1.1746f, 0.3314f, -0.4537f, 4.3468f, -13.2436f, 20.1990f},  // 40-44
        {1.1639f, 0.3190f, -0.4435f, 7.5242f, -14.2013f, 20.0162f},  // 45-49
    }},
}};

// LATIN AM, CHILEAN, SO ASIAN, FAR EAST, GENERAL by age group 15-19 .. 45-49.
constexpr std::array<std::array<PalloniHeligmanRow, kAgeGroups>, 5> kPalloniHeligman = {{
    // LATIN AM (family 1)
    {{
        {0.6892f, -1.6937f, 0.6464f, 0.0106f, 1.1703f, 0.5129f, -0.3850f},    // 15-19
        {1.3625f, -0.3778f, -0.2892f, -0.0041f, 1.6955f, 4.1320f, -0.1635f},  // 20-24
        {1.0877f, 0.0197f, -0.2986f, 0.0024f, 1.8296f, 2.9020f, 3.4707f},     // 25-29
        {0.7500f, 0.0532f, -0.1106f, 0.0115f, 2.1783f, -2.5688f, 9.0883f},    // 30-34
        {0.5605f, 0.0222f, 0.0170f, 0.0171f, 2.8836f, -10.3282f, 15.4301f},   // 35-39
        {0.5024f, 0.0028f, 0.0048f, 0.0180f, 4.4580f, -17.1809f, 20.4296f},   // 40-44
        {0.5326f, 0.0052f, 0.0256f, 0.0168f, 6.9351f, -19.3871f, 23.4007f},   // 45-49
    }},
    // CHILEAN (family 2)
    {{
        {0.8274f, -1.5854f, 0.5949f, 0.0097f, 1.3092f, 1.9474f, -0.7982f},    // 15-19
        {1.3129f, -0.2457f, -0.2329f, -0.0031f, 1.6897f, 4.6176f, -0.0173f},  // 20-24
        {1.0632f, 0.0196f, -0.1996f, 0.0021f, 1.8368f, 2.6370f, 4.0305f},     // 25-29
        {0.8236f, 0.0293f, -0.0684f, 0.0081f, 2.2036f, -3.3520f, 9.9233f},    // 30-34
        {0.6895f, 0.0068f, 0.0032f, 0.0119f, 2.9955f, -11.4013f, 16.3441f},   // 35-39
        {0.6098f, -0.0014f, 0.0166f, 0.0141f, 4.7734f, -17.8850f, 20.8883f},  // 40-44
        {0.5615f, 0.0040f, 0.0073f, 0.0159f, 7.4495f, -19.0513f, 23.0529f},   // 45-49
    }},
    // SO ASIAN (family 3)
    {{
        {0.6749f, -1.7580f, 0.6805f, 0.0109f, 1.1922f, 0.7940f, -0.5425f},    // 15-19
        {1.3716f, -0.3652f, -0.2966f, -0.0041f, 1.7173f, 4.3117f, -0.1653f},  // 20-24
        {1.0899f, 0.0299f, -0.2887f, 0.0024f, 1.8631f, 2.8767f, 3.5848f},     // 25-29
        {0.7694f, 0.0548f, -0.0934f, 0.0108f, 2.1808f, -2.7219f, 9.3705f},    // 30-34
        {0.6156f, 0.0231f, 0.0298f, 0.0149f, 2.7654f, -10.8808f, 16.2255f},   // 35-39
        {0.6077f, 0.0040f, 0.0573f, 0.0141f, 4.1378f, -18.6219f, 22.2390f},   // 40-44
        {0.6952f, 0.0018f, 0.0306f, 0.0109f, 6.4885f, -22.2001f, 26.4911f},   // 45-49
    }},
    // FAR EAST (family 4)
    {{
        {0.7194f, -1.3143f, 0.5432f, 0.0093f, 1.2779f, 1.5714f, -0.6994f},    // 15-19
        {1.2671f, -0.2996f, -0.2105f, -0.0029f, 1.7471f, 4.2638f, -0.0752f},  // 20-24
        {1.0668f, 0.0017f, -0.2424f, 0.0019f, 1.9107f, 2.7285f, 3.5881f},     // 25-29
        {0.7833f, 0.0307f, -0.1103f, 0.0098f, 2.3172f, -2.6259f, 9.0238f},    // 30-34
        {0.5765f, 0.0068f, -0.0202f, 0.0165f, 3.2087f, -9.8891f, 14.7339f},   // 35-39
        {0.4115f, 0.0014f, 0.0083f, 0.0213f, 5.1141f, -15.3263f, 18.2507f},   // 40-44
        {0.3071f, 0.0111f, 0.0129f, 0.0251f, 7.6383f, -15.5739f, 19.7669f},   // 45-49
    }},
    // GENERAL (family 5)
    {{
        {0.7210f, -1.4686f, 0.5746f, 0.0095f, 1.2136f, 0.9740f, -0.5247f},    // 15-19
        {1.3115f, -0.3360f, -0.2475f, -0.0034f, 1.7025f, 4.1569f, -0.1232f},  // 20-24
        {1.0768f, 0.0109f, -0.2695f, 0.0021f, 1.8360f, 2.8632f, 3.5220f},     // 25-29
        {0.7682f, 0.0439f, -0.1090f, 0.0105f, 2.1882f, -2.6521f, 9.1691f},    // 30-34
        {0.5769f, 0.0176f, 0.0038f, 0.0165f, 2.9682f, -10.3053f, 15.3161f},   // 35-39
        {0.4845f, 0.0034f, 0.0036f, 0.0187f, 4.6526f, -16.6920f, 19.8534f},   // 40-44
        {0.4760f, 0.0071f, 0.0246f, 0.0189f, 7.1425f, -18.3021f, 22.4168f},   // 45-49
    }},
}};

// Both limits are widened from single precision like the coefficients, so they differ slightly
// from the same decimals written as doubles. A comparison with them has to use the widened value.
constexpr double kLowestEstimate = double(0.0000001f);
constexpr double kHighestEstimate = double(0.9999999f);

// Widening is exact, so the rounding of the single-precision number is kept while the sums run in
// double. Storing the tables as doubles would change the last digits of the results.
double d(float coefficient) {
  return static_cast<double>(coefficient);
}

}  // namespace

// Both tests are written as negations because every comparison with a NaN is false. A NaN
// therefore fails the first test and becomes the lowest estimate, whereas q <= 0 would let it
// through. For the same reason infinity ends at the highest estimate and minus infinity at the
// lowest.
double bounded_estimate(double q) {
  if (!(q > 0)) q = kLowestEstimate;
  if (!(q < 1)) q = kHighestEstimate;
  return q;
}

// Family and group count from 1 and must lie within the tables, as they are turned into indexes
// directly. Family 6, group 1 selects the first NORTH row and gives -2.9287 and 0.8507 in single
// precision.
RatioCoefficients multiplier_ratio_coefficients(int family, int group) {
  if (family >= kFirstCoaleDemeny) {
    const TrussellRow& c = kTrussell[family - kFirstCoaleDemeny][group - 1];
    return {d(c.k_b), d(c.k_c)};
  }
  const PalloniHeligmanRow& c = kPalloniHeligman[family - 1][group - 1];
  return {d(c.k_b), d(c.k_c)};
}

// Sets the ratios, the proportions dead and, for each family and group, the multiplier, time
// reference and q. The other fields of each estimate are left as they were, so they have to be
// filled in afterwards. Every parity must be positive, because it is used as a divisor.
void estimate(const Averages& averages, double mean_age, Estimates& e) {
  const Row& p = averages.parity;
  const Row& s = averages.surviving;
  e.ratio1 = p[0] / p[1];
  e.ratio2 = p[1] / p[2];
  // Parity 0.5 with 0.45 surviving gives 1 - 0.9 = 0.1. Equal values give exactly 0, which the
  // bounding below raises to the lowest estimate.
  for (int i = 0; i < kAgeGroups; ++i) e.proportion_dead[i] = 1 - s[i] / p[i];
  const double r1 = e.ratio1;
  const double r2 = e.ratio2;
  for (int f = 1; f <= kFamilies; ++f) {
    for (int i = 0; i < kAgeGroups; ++i) {
      AgeGroupEstimate& a = e.family[f - 1][i];
      if (f >= kFirstCoaleDemeny) {
        const TrussellRow& c = kTrussell[f - kFirstCoaleDemeny][i];
        // For NORTH at 15-19 with ratios 0.277778 and 0.6 this is 1.1119 - 0.813528 + 0.51042 =
        // 0.808792. A proportion dead of 0.1 then gives q = 0.0808792.
        a.multiplier = d(c.k_a) + d(c.k_b) * r1 + d(c.k_c) * r2;
        a.time_reference = d(c.t_a) + d(c.t_b) * r1 + d(c.t_c) * r2;
      } else {
        const PalloniHeligmanRow& c = kPalloniHeligman[f - 1][i];
        // For LATIN AM at 15-19 with the same ratios and a mean age of 27 this is 0.6892 -
        // 0.470472 + 0.38784 + 0.2862 = 0.892768. Without the last term the multiplier would be
        // about a third lower.
        a.multiplier = d(c.k_a) + d(c.k_b) * r1 + d(c.k_c) * r2 + d(c.k_d) * mean_age;
        a.time_reference = d(c.t_a) + d(c.t_b) * r1 + d(c.t_c) * r2;
      }
      // Only q is bounded. The multiplier and the time reference are stored as computed and can be
      // infinite or NaN when a ratio overflows.
      a.q = bounded_estimate(a.multiplier * e.proportion_dead[i]);
    }
  }
}

}  // namespace zelk
