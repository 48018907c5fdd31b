/*
 * Joins the serial group's and the direct-line models into one table, serial first, built on the
 * first call and kept for later ones.
 */
#include "converter/instrument_models.hpp"

#include <vector>

namespace converter {

std::span<const platform::InstrumentModel> ConverterInstrumentModels() {
    static const std::vector<platform::InstrumentModel> all = [] {
        std::vector<platform::InstrumentModel> models;
        for (const auto& m : SerialGroupInstrumentModels()) models.push_back(m);
        for (const auto& m : DirectLineInstrumentModels()) models.push_back(m);
        return models;
    }();
    return all;
}

}  // namespace converter
