/*
 * Fills a config with euro denominations and a few property values; the starting change stock
 * comes to 40520 cents, 15520 of them in coins.
 */
#include "standins/controller/MachineConfig.h"

#include "wire/Codes.h"

namespace standins::controller {

MachineConfig MachineConfig::euro() {
  MachineConfig config;
  for (std::int32_t value : {1, 2, 5, 10, 20, 50, 100, 200})
    config.denominations.push_back({value, true, 40, 100, 0, kAcceptAndPay});
  config.denominations.push_back({500, false, 10, 30, 3, kAcceptAndPay});
  config.denominations.push_back({1000, false, 10, 30, 3, kAcceptAndPay});
  config.denominations.push_back({2000, false, 5, 20, 2, kAcceptAndPay});
  // The stock starts empty but keeps up to 10 pieces, so this note can be paid out only once some
  // have been added.
  config.denominations.push_back({5000, false, 0, 10, 0, kAcceptAndPay});
  for (std::int32_t value : {10000, 20000, 50000}) config.denominations.push_back({value, false, 0, 0, 0, kAcceptOnly});

  using namespace wire;
  // Properties not set here stay 0, from the array's initialiser.
  config.properties[P_ConfigID] = 1;
  config.properties[P_CoinCashBoxDetect] = 1;
  config.properties[P_LightTime] = 30;
  config.properties[P_MaxPayout] = 100000;
  config.properties[P_CoinsLowLevel] = 10;
  return config;
}

}  // namespace standins::controller
