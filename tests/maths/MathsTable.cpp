// The expected bits of the show's maths for a table of arguments: computed once on Linux (each result
// within 1 ulp of the exact value), and what every build must compute, bit for bit.
#include "tests/maths/MathsTable.h"

#include "maths/Maths.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Runs a fixed table of arguments through the vellum_ maths functions and reports the rows whose
// result is not the stored one. Arguments and results are kept as bit patterns, so no decimal
// parsing or printing can blur a difference in the last bit. For each row, Compute finds the
// function by name, turns the bits into numbers, calls it and hands back the result's bits;
// MathsTableMismatches then compares them and writes a line of text for a row that differs.
// Nothing is changed between calls, so the check can be repeated and gives its lines in table
// order.
struct TMathsCase {
    // Must equal a Name in kDoubles or kFloats letter for letter. The last letter matters too:
    // ExpectedNan reads the row as float when it is an f.
    const char* Function;
    // X is the first argument in call order and Y the second, so for atan2 X holds the ordinate:
    // the row for atan2(3, -4) has the bits of 3 in X and of -4 in Y. Functions of one argument
    // leave Y at 0 and it is not read.
    uint64_t X, Y, Result; // the bits of a double, or of a float in the low 32 bits
};

// The results are those the functions must reproduce, which need not be the nearest representable
// value. acosf(-1) is stored as 0x40490fda, while atan2f(0, -1) is 0x40490fdb, the float nearest
// to pi. Replacing a result with one from another maths library can therefore make a correct build
// fail.
const TMathsCase kCases[] = {
    // Arguments on which Debian 12's glibc rounds the other way (found among 200 000 random ones each).
    {"sin", 0x4124d823bfc66a98, 0, 0xbfd5fbaf5b0e5f08},   // sin(683025.87456067186)
    {"sin", 0x4107b376e203e6c8, 0, 0x3feac2921d246a1a},   // sin(194158.860359004)
    {"sin", 0xc1270bd1b874308b, 0, 0xbfe75b6e08803076},   // sin(-755176.86026145646)
    {"sin", 0x41073d90a23ab648, 0, 0xbfe512283d2ad448},   // sin(190386.07921354682)
    {"cos", 0xc12362cadbc308e0, 0, 0x3fdc5f96e23c3811},   // cos(-635237.42922237143)
    {"cos", 0x412974ef9be4f986, 0, 0x3fece8463eb46f9b},   // cos(834167.80448131333)
    {"cos", 0xc126b68dd136baba, 0, 0x3fe73513867fca2f},   // cos(-744262.90862067719)
    {"cos", 0x412a270340b4c9c8, 0, 0xbfdba845c7753cb6},   // cos(856961.62637930457)
    {"tan", 0x4048e9a09c97165c, 0, 0xbfde26a47a6bae50},   // tan(49.825213979504696)
    {"tan", 0xc0464b76dd6aa98c, 0, 0xbfe63c4a96d31064},   // tan(-44.589564969140241)
    {"tan", 0x404b0fcbe78e7178, 0, 0x3febdbfde2ca355a},   // tan(54.123410172035562)
    {"tan", 0xc05264daca6674c0, 0, 0xc00f204b4fe566da},   // tan(-73.575853920035115)
    {"asin", 0xbfebfd3f509f9843, 0, 0xbff1092f16458cae},  // asin(-0.87466397997628353)
    {"asin", 0xbfea8b960f26a285, 0, 0xbfef4e169a7d2210},  // asin(-0.82953932723201318)
    {"asin", 0xbfcff58d3d562900, 0, 0xbfd026849f8b8196},  // asin(-0.2496811437125146)
    {"asin", 0x3fe118604dba53c0, 0, 0x3fe208f0dbd8eee0},  // asin(0.53422560864657243)
    {"acos", 0xbfd68f9b65a2ec16, 0, 0x3ffee5988aede082},  // acos(-0.35251507687979833)
    {"acos", 0x3fd3520e120ff1ac, 0, 0x3ff439df36c14e00},  // acos(0.30188323749441781)
    {"acos", 0xbfdd25205de5c05a, 0, 0x4000594efd87be14},  // acos(-0.45539101762461132)
    {"acos", 0x3fd41e7f51a95a1c, 0, 0x3ff404259f17f8dc},  // acos(0.31436140990027339)
    {"atan", 0xc0252566723ee77c, 0, 0xbff79fbb08ad46b0},  // atan(-10.573047228029957)
    {"atan", 0xc00533d2d8b78b60, 0, 0xbff35c265591eb14},  // atan(-2.6503045016301456)
    {"atan", 0xc044f803996d4839, 0, 0xbff8c054d44cbf70},  // atan(-41.937609842644129)
    {"atan", 0x40240282bf87b2dc, 0, 0x3ff789f00ee97970},  // atan(10.004903779330043)
    {"exp", 0x4083251f69b36dea, 0, 0x772ce7533387c7ee},   // exp(612.64033832720929)
    {"exp", 0xc06dd6eb190e7af8, 0, 0x2a68575458bf5b42},   // exp(-238.7161984713382)
    {"exp", 0xc077d5eaf11f88e5, 0, 0x1d8bd98d86db3260},   // exp(-381.36985885923633)
    {"exp", 0xc078d353f87f06d6, 0, 0x1c1ee8e1676f74b8},   // exp(-397.20800065631681)
    {"log10", 0x40afd1154dd35ffc, 0, 0x400ce1012dd9d4d5}, // log10(4072.541609387843)
    {"log10", 0x408dc120db459087, 0, 0x4007d461570bf595}, // log10(952.14104322764695)
    {"log10", 0x40e1b7fb2771093d, 0, 0x40123d320b9e6559}, // log10(36287.848564641994)
    {"log10", 0x407e1f10bef53f1c, 0, 0x400576c5c53a9c73}, // log10(481.9415883617346)
    {"atan2", 0x3ff2399c5bb0da30, 0x4005161fc2cf0df0,
     0x3fda1b3b4e0d5360}, // atan2(1.1390651303933161, 2.6358027667463304)
    {"atan2", 0xbff43b8dff826660, 0x3ff137aaa3fb7000,
     0xbfebb41e32136ac1}, // atan2(-1.2645397168002077, 1.0760904698900049)
    {"atan2", 0xc005caee22e0f028, 0x40146d1a022a317c,
     0xbfdf5cf376f7d062}, // atan2(-2.7240870213409103, 5.1065445268872018)
    {"atan2", 0x3ff54e6c10b22228, 0x3ff8417ad316e908,
     0x3fe7106a42592cea}, // atan2(1.3316460277729991, 1.515986275261243)
    {"pow", 0x4020cc0a89b799e5, 0x4032d716cc0945f6,
     0x438cadd873d853ca}, // pow(8.3985178982374666, 18.840191604866014)
    {"pow", 0x4009528fd437fcdf, 0x3fee2ba3cd398780,
     0x4007b544f0e8d312}, // pow(3.1653133945070375, 0.94282713015512343)
    {"pow", 0x3ffa0e368413900c, 0x402dedbdbbb64794,
     0x409710c7fd5d775a}, // pow(1.6284699591860798, 14.964338174820831)
    {"pow", 0x3fa1b32fb135d4ac, 0x40334469c4af8caa,
     0x3a162b77f48c8a60},                           // pow(0.034570207960237326, 19.267238896235234)
    {"sinf", 0x4532e736, 0, 0xbee332e1},            // sinf(2862.45068)
    {"sinf", 0x4584a100, 0, 0x3e29e2d4},            // sinf(4244.125)
    {"sinf", 0xc4041094, 0, 0xbee88c21},            // sinf(-528.259033)
    {"sinf", 0xc5a71c5d, 0, 0xbf06d5d0},            // sinf(-5347.54541)
    {"cosf", 0xc5ca676c, 0, 0x3f026791},            // cosf(-6476.92773)
    {"cosf", 0xc619b684, 0, 0xbe87d20a},            // cosf(-9837.62891)
    {"cosf", 0x4596f602, 0, 0x3f064daa},            // cosf(4830.75098)
    {"cosf", 0xc5c04c5f, 0, 0xbf2c1538},            // cosf(-6153.54639)
    {"tanf", 0x42943abc, 0, 0xc0589c28},            // tanf(74.1147156)
    {"tanf", 0xc25c8448, 0, 0x40d1dee4},            // tanf(-55.1291809)
    {"tanf", 0x426664a8, 0, 0x3fdef3ef},            // tanf(57.5982971)
    {"tanf", 0xc157f1af, 0, 0xbfabae0e},            // tanf(-13.4965048)
    {"asinf", 0x3f4857ad, 0, 0x3f661889},           // asinf(0.782587826)
    {"asinf", 0xbf70239a, 0, 0xbf9bc4ad},           // asinf(-0.938043237)
    {"asinf", 0x3ee604bd, 0, 0x3eee8e88},           // asinf(0.4492549)
    {"asinf", 0x3f018ae0, 0, 0x3f07d375},           // asinf(0.506025314)
    {"acosf", 0x3f1e5960, 0, 0x3f6765e8},           // acosf(0.618551254)
    {"acosf", 0x3ea37074, 0, 0x3f9f796a},           // acosf(0.319217324)
    {"acosf", 0x3f2f425f, 0, 0x3f511563},           // acosf(0.684606493)
    {"acosf", 0x3e95dda4, 0, 0x3fa309ea},           // acosf(0.292706609)
    {"atanf", 0xc0ba3466, 0, 0xbfb34706},           // atanf(-5.81889629)
    {"atanf", 0x402b26a0, 0, 0x3f9b4226},           // atanf(2.67423248)
    {"atanf", 0xbe871522, 0, 0xbe8412b1},           // atanf(-0.263833106)
    {"atanf", 0xc0572f0f, 0, 0xbfa40f02},           // atanf(-3.36224723)
    {"log10f", 0x47b1e314, 0, 0x409eb385},          // log10f(91078.1562)
    {"log10f", 0x46f85d9a, 0, 0x409012db},          // log10f(31790.8008)
    {"log10f", 0x47beeb54, 0, 0x409faf0f},          // log10f(97750.6562)
    {"log10f", 0x4718e0e3, 0, 0x4092f677},          // log10f(39136.8867)
    {"atan2f", 0x3fdd2837, 0x40c6bc06, 0x3e8aedbe}, // atan2f(1.72778976, 6.21045208)
    {"atan2f", 0xc043b8b9, 0x40e6c294, 0xbecd5bd9}, // atan2f(-3.05814958, 7.21125221)
    {"atan2f", 0xc022f32b, 0x40bfdab6, 0xbecd9d71}, // atan2f(-2.54609179, 5.99544811)
    {"atan2f", 0xc114abd2, 0x406cf23b, 0xbf988782}, // atan2f(-9.29194832, 3.70228457)
    // Edges: huge arguments (the long reduction), tiny ones, exact results, overflow and underflow, NaN.
    {"sin", 0x4480f0cf064dd592, 0, 0xbfeb453ab76bf397},                    // sin(1e+22)
    {"sin", 0x3e10000000000000, 0, 0x3e10000000000000},                    // sin(9.3132257461547852e-10)
    {"sin", 0x3ff921fb54442d18, 0, 0x3ff0000000000000},                    // sin(1.5707963267948966)
    {"sin", 0x40ba850000000000, 0, 0xbf92b691fa4fc95c},                    // sin(6789)
    {"cos", 0x4480f0cf064dd592, 0, 0x3fe0be2cef01c8f4},                    // cos(1e+22)
    {"cos", 0x3e10000000000000, 0, 0x3ff0000000000000},                    // cos(9.3132257461547852e-10)
    {"cos", 0x3ff921fb54442d18, 0, 0x3c91a62633145c07},                    // cos(1.5707963267948966)
    {"cos", 0x40ba850000000000, 0, 0xbfeffea1c9c88874},                    // cos(6789)
    {"tan", 0x4480f0cf064dd592, 0, 0xbffa0f79c1b6b258},                    // tan(1e+22)
    {"tan", 0x3e10000000000000, 0, 0x3e10000000000000},                    // tan(9.3132257461547852e-10)
    {"tan", 0x3ff921fb54442d18, 0, 0x434d02967c31cdb5},                    // tan(1.5707963267948966)
    {"tan", 0x40ba850000000000, 0, 0x3f92b75ecfa2a974},                    // tan(6789)
    {"sin", 0x4052a98000000000, 0, 0xbfe5ceb3f7804b5c},                    // sin(74.6484375)
    {"sin", 0x4064300000000000, 0, 0xbfeea52e98302978},                    // sin(161.5)
    {"asin", 0x3fe0000000000000, 0, 0x3fe0c152382d7366},                   // asin(0.5)
    {"acos", 0xbff0000000000000, 0, 0x400921fb54442d18},                   // acos(-1)
    {"atan", 0x7e37e43c8800759c, 0, 0x3ff921fb54442d18},                   // atan(1.0000000000000001e+300)
    {"exp", 0xc08748cccccccccd, 0, 0x0000000000000001},                    // exp(-745.10000000000002)
    {"exp", 0x40862d999999999a, 0, 0x7fed75ae7a50ee14},                    // exp(709.70000000000005)
    {"log", 0x0000000000000001, 0, 0xc0874385446d71c3},                    // log(4.9406564584124654e-324)
    {"log10", 0x408f400000000000, 0, 0x4008000000000000},                  // log10(1000)
    {"atan2", 0x0000000000000000, 0xbff0000000000000, 0x400921fb54442d18}, // atan2(0, -1)
    {"atan2", 0x8000000000000000, 0xbff0000000000000, 0xc00921fb54442d18}, // atan2(-0, -1)
    {"atan2", 0x01a56e1fc2f8f359, 0x7e37e43c8800759c,
     0x0000000000000000}, // atan2(1e-300, 1.0000000000000001e+300)
    {"atan2", 0x4008000000000000, 0xc010000000000000, 0x4003fc176b7a8560}, // atan2(3, -4)
    {"pow", 0x4000000000000000, 0x3fe0000000000000, 0x3ff6a09e667f3bcd},   // pow(2, 0.5)
    {"pow", 0x4024000000000000, 0xc00a666666666666, 0x3f406c4363887513},   // pow(10, -3.2999999999999998)
    {"pow", 0xc020000000000000, 0x3fd5555555555555, 0xfff8000000000000},   // pow(-8, 0.33333333333333331)
    {"pow", 0x3ff000001ad7f29b, 0x41cdcd6500000000,
     0x48f349445c228792}, // pow(1.0000001000000001, 1000000000)
    {"pow", 0xc000000000000000, 0x4008000000000000, 0xc020000000000000}, // pow(-2, 3)
    {"sinf", 0x7149f2ca, 0, 0xbf4a89b0},                                 // sinf(1.00000002e+30)
    {"sinf", 0x35800000, 0, 0x35800000},                                 // sinf(9.53674316e-07)
    {"sinf", 0x40490fdb, 0, 0xb3bbbd2e},                                 // sinf(3.14159274)
    {"sinf", 0x4298e148, 0, 0x3f5d0172},                                 // sinf(76.4400024)
    {"cosf", 0x7149f2ca, 0, 0xbf1c9222},                                 // cosf(1.00000002e+30)
    {"cosf", 0x35800000, 0, 0x3f800000},                                 // cosf(9.53674316e-07)
    {"cosf", 0x40490fdb, 0, 0xbf800000},                                 // cosf(3.14159274)
    {"cosf", 0x4298e148, 0, 0x3f013311},                                 // cosf(76.4400024)
    {"tanf", 0x7149f2ca, 0, 0x3fa5943b},                                 // tanf(1.00000002e+30)
    {"tanf", 0x35800000, 0, 0x35800000},                                 // tanf(9.53674316e-07)
    {"tanf", 0x40490fdb, 0, 0x33bbbd2f},                                 // tanf(3.14159274)
    {"tanf", 0x4298e148, 0, 0x3fdaf430},                                 // tanf(76.4400024)
    {"asinf", 0x3f000000, 0, 0x3f060a92},                                // asinf(0.5)
    {"acosf", 0xbf800000, 0, 0x40490fda},                                // acosf(-1)
    {"atanf", 0x7149f2ca, 0, 0x3fc90fda},                                // atanf(1.00000002e+30)
    {"expf", 0xc2cfcccd, 0, 0x00000001},                                 // expf(-103.900002)
    {"expf", 0x42b16666, 0, 0x7f7a37fc},                                 // expf(88.6999969)
    {"logf", 0x00000001, 0, 0xc2ce8ed0},                                 // logf(1.40129846e-45)
    {"log10f", 0x447a0000, 0, 0x40400000},                               // log10f(1000)
    {"atan2f", 0x00000000, 0xbf800000, 0x40490fdb},                      // atan2f(0, -1)
    {"atan2f", 0x80000000, 0xbf800000, 0xc0490fdb},                      // atan2f(-0, -1)
    {"atan2f", 0x40400000, 0xc0800000, 0x401fe0bc},                      // atan2f(3, -4)
    {"powf", 0x3f000000, 0x3f19999a, 0x3f28e5a2},                        // powf(0.5, 0.600000024)
    {"powf", 0x3f666666, 0x41c00000, 0x3da35c90},                        // powf(0.899999976, 24)
    {"powf", 0xc1000000, 0x3eaaaaab, 0xffc00000},                        // powf(-8, 0.333333343)
    {"powf", 0x40000000, 0xc3150000, 0x00000001},                        // powf(2, -149)
};

// Copies the bits instead of converting the number: 0x3fe0000000000000 becomes 0.5, where a cast
// would give a value near 4.6e18. memcpy is used because reading an integer through a double
// pointer is undefined behaviour in C++.
double AsDouble(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float AsFloat(uint64_t bits) {
    // Narrowing first picks the low 32 bits by value, so the result does not depend on byte order;
    // copying four bytes straight from the 64-bit integer would take the high half on a big-endian
    // machine. 0x3f000000 becomes 0.5f.
    const uint32_t low = static_cast<uint32_t>(bits);
    float value;
    std::memcpy(&value, &low, sizeof value);
    return value;
}

// The inverse of AsDouble. Comparing these bits is stricter than comparing with ==: 0 gives 0x0
// and -0 gives 0x8000000000000000, so a result with the wrong sign of zero is noticed.
uint64_t DoubleBits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint64_t FloatBits(float value) {
    // The bits pass through an unsigned 32-bit integer, so widening fills the upper half with
    // zeros even when the sign bit is set. -0.5f gives 0x00000000bf000000, the form in which the
    // table stores float results.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Exactly one of One and Two is set in an entry, and that choice tells Compute how many arguments
// to pass. An entry with neither would lead to a call through a null pointer.
struct TDoubleFunction {
    const char* Name;
    double (*One)(double);
    double (*Two)(double, double);
};
// A function used in kCases needs an entry here or in kFloats, or its rows are reported as having
// no such function. The names must be unique across both lists, because Compute takes the first
// match and looks here first.
const TDoubleFunction kDoubles[] = {
    {"sin", vellum_sin, nullptr},     {"cos", vellum_cos, nullptr},   {"tan", vellum_tan, nullptr},
    {"asin", vellum_asin, nullptr},   {"acos", vellum_acos, nullptr}, {"atan", vellum_atan, nullptr},
    {"exp", vellum_exp, nullptr},     {"log", vellum_log, nullptr},   {"log10", vellum_log10, nullptr},
    {"atan2", nullptr, vellum_atan2}, {"pow", nullptr, vellum_pow},
};

// Kept apart from TDoubleFunction because the pointer types differ: the float functions are called
// with float arguments and give a float, with no rounding from double in between that could change
// the last bit. The rule of one set pointer holds here as well.
struct TFloatFunction {
    const char* Name;
    float (*One)(float);
    float (*Two)(float, float);
};
// The names here end in f and those in kDoubles do not. ExpectedNan relies on this to tell the
// width of a row, so a new entry in either list must keep to it.
const TFloatFunction kFloats[] = {
    {"sinf", vellum_sinf, nullptr},     {"cosf", vellum_cosf, nullptr},   {"tanf", vellum_tanf, nullptr},
    {"asinf", vellum_asinf, nullptr},   {"acosf", vellum_acosf, nullptr}, {"atanf", vellum_atanf, nullptr},
    {"expf", vellum_expf, nullptr},     {"logf", vellum_logf, nullptr},   {"log10f", vellum_log10f, nullptr},
    {"atan2f", nullptr, vellum_atan2f}, {"powf", nullptr, vellum_powf},
};

// The result's bits; false for a name of no function. A NaN counts by being one: its sign and payload
// are the machine's (x86 makes a negative one, WebAssembly a positive one).
bool Compute(const TMathsCase& c, uint64_t& bits, bool& nan) {
    for (const TDoubleFunction& f : kDoubles) {
        // The whole name is compared, so "sinf" does not stop at "sin"; it passes through this
        // list without a match and is found in the next one.
        if (std::strcmp(f.Name, c.Function) != 0) continue;
        const double r = f.One ? f.One(AsDouble(c.X)) : f.Two(AsDouble(c.X), AsDouble(c.Y));
        // The bits are stored for a NaN too, but the caller then goes by the flag and uses them
        // only in its message.
        bits = DoubleBits(r), nan = std::isnan(r);
        return true;
    }
    for (const TFloatFunction& f : kFloats) {
        if (std::strcmp(f.Name, c.Function) != 0) continue;
        // The arguments are decoded as floats from the low halves of X and Y. Decoding them with
        // AsDouble would turn 0x3f000000, which is 0.5f, into a tiny subnormal number close to
        // zero.
        const float r = f.One ? f.One(AsFloat(c.X)) : f.Two(AsFloat(c.X), AsFloat(c.Y));
        bits = FloatBits(r), nan = std::isnan(r);
        return true;
    }
    // bits and nan are left untouched here, so the caller must look at the return value before
    // using them.
    return false;
}

// The width has to be right for the test to work. The powf(-8, 0.333333343) row stores 0xffc00000,
// a NaN as a float, but the same 64-bit integer read as a double is a tiny ordinary number. The
// name must not be empty, since its last character is read.
bool ExpectedNan(const TMathsCase& c) {
    const bool isFloat = c.Function[std::strlen(c.Function) - 1] == 'f';
    return isFloat ? std::isnan(AsFloat(c.Result)) : std::isnan(AsDouble(c.Result));
}

} // namespace

// Goes through the whole table without stopping at the first difference, so one run on a new
// system shows all the rows that differ there. An empty list means that every row matched.
std::vector<std::string> MathsTableMismatches() {
    std::vector<std::string> mismatches;
    for (const TMathsCase& c : kCases) {
        uint64_t bits = 0;
        bool nan = false;
        // Long enough for the longest message: a six-letter name, four numbers of up to 16 hex
        // digits and the fixed text come to 96 characters and the terminating zero. snprintf would
        // cut a longer line short, not write past the end.
        char line[160];
        // An unknown name becomes a mismatch, so a misspelt row fails the test and is not passed
        // over.
        if (!Compute(c, bits, nan)) {
            std::snprintf(line, sizeof line, "%s: no such function", c.Function);
            mismatches.push_back(line);
        } else if (nan ? !ExpectedNan(c) : bits != c.Result) {
            // Reached when a NaN came out and the table has a number, or when a result that is not
            // a NaN differs in any bit, which covers a number where the table has a NaN. For
            // pow(-8, 1/3) both 0xfff8000000000000 and 0x7ff8000000000000 pass. The casts below
            // are needed because uint64_t is unsigned long on some systems, while %llx expects
            // unsigned long long.
            std::snprintf(line, sizeof line, "%s(0x%llx, 0x%llx) = 0x%llx, expected 0x%llx", c.Function,
                          static_cast<unsigned long long>(c.X), static_cast<unsigned long long>(c.Y),
                          static_cast<unsigned long long>(bits), static_cast<unsigned long long>(c.Result));
            // The text is copied into a std::string here, so the local buffer may go out of scope
            // at the end of the turn.
            mismatches.push_back(line);
        }
    }
    return mismatches;
}

// Counted from the array itself, so it follows when rows are added or removed. The test asks for
// more than 100 rows first, because a table without rows would also give an empty list of
// mismatches.
size_t MathsTableSize() {
    return sizeof kCases / sizeof kCases[0];
}
