// Evaluating an index key over a record: compiled once versus compiled for every record.
#include <benchmark/benchmark.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/expr/data_env.h"
#include "platform/expr/expr.h"

using namespace platform;

namespace {

// One open table whose fields are decoded from a DBF-like record buffer on every read.
class RecordEnv : public expr::DataEnvironment {
  public:
    struct Field {
        std::string name;
        char type;
        int offset, len, dec;
    };
    std::vector<Field> fields;
    std::string record;

    RecordEnv() {
        int off = 1;
        auto add = [&](const char* n, char t, int len, int dec) {
            fields.push_back({n, t, off, len, dec});
            off += len;
        };
        add("PRZEDS", 'C', 2, 0);
        add("ZAKLAD", 'C', 2, 0);
        add("FILT", 'C', 2, 0);
        add("MATERIAL", 'C', 13, 0);
        add("CENA", 'N', 13, 2);
        add("MAGAZYN", 'N', 3, 0);
        record =
            " 0102"
            "11"
            "MATERIA`L 123"
            "      1234.50"
            "  7";
    }
    int current_area() const override { return 1; }
    void select_area(int) override {}
    int area_of_alias(std::string_view a) const override { return a == "TOWARY" ? 1 : 0; }
    uint64_t area_stamp(int) const override { return stamp; }
    uint64_t stamp = expr::next_area_stamp();
    int field_index(int, std::string_view name) const override {
        for (size_t i = 0; i < fields.size(); ++i) {
            const std::string& f = fields[i].name;
            if (f.size() != name.size()) continue;
            bool same = true;
            for (size_t k = 0; k < f.size() && same; ++k)
                same = f[k] == std::toupper(static_cast<unsigned char>(name[k]));
            if (same) return static_cast<int>(i);
        }
        return -1;
    }
    Value field_get(int, int index) override {
        const Field& f = fields[static_cast<size_t>(index)];
        const char* p = record.data() + f.offset;
        if (f.type == 'C') return Value(std::string(p, static_cast<size_t>(f.len)));
        // Numbers as a DBF holds them: blanks, an optional minus, digits and a point.
        const char* end = p + f.len;
        while (p < end && *p == ' ') ++p;
        bool neg = p < end && *p == '-';
        if (neg) ++p;
        long long digits = 0;
        int scale = 0;
        bool point = false;
        for (; p < end; ++p) {
            if (*p == '.') {
                point = true;
            } else {
                digits = digits * 10 + (*p - '0');
                if (point) ++scale;
            }
        }
        static const double kScale[] = {1, 10, 100, 1000, 10000, 100000};
        double d = static_cast<double>(digits) / kScale[scale];
        return Value(neg ? -d : d, f.len, f.dec);
    }
    void field_put(int, int, const Value&) override {}
};

const char* kKey = "przeds+zaklad+filt+_pl(material)+str(cena,13,2)+str(magazyn,3)";

void BM_CompiledKey(benchmark::State& state) {
    RecordEnv env;
    expr::set_data_environment(&env);
    expr::CompiledPtr key = expr::compile(kKey);
    for (auto _ : state) {
        Value v = expr::eval(*key);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
    expr::set_data_environment(nullptr);
}
BENCHMARK(BM_CompiledKey);

void BM_ReparsedKey(benchmark::State& state) {
    RecordEnv env;
    expr::set_data_environment(&env);
    for (auto _ : state) {
        Value v = expr::eval(*expr::compile(kKey));
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
    expr::set_data_environment(nullptr);
}
BENCHMARK(BM_ReparsedKey);

}  // namespace
namespace {

// The parts of the key alone, to see where the time goes.
void BM_KeyPart(benchmark::State& state, const char* text) {
    RecordEnv env;
    expr::set_data_environment(&env);
    expr::CompiledPtr part = expr::compile(text);
    for (auto _ : state) {
        Value v = expr::eval(*part);
        benchmark::DoNotOptimize(v);
    }
    expr::set_data_environment(nullptr);
}
BENCHMARK_CAPTURE(BM_KeyPart, field, "przeds");
BENCHMARK_CAPTURE(BM_KeyPart, concat4, "przeds+zaklad+filt+material");
BENCHMARK_CAPTURE(BM_KeyPart, pl, "_pl(material)");
BENCHMARK_CAPTURE(BM_KeyPart, str, "str(cena,13,2)");

}  // namespace

BENCHMARK_MAIN();
