// Items of the mock's seed (mock/seed.json) that the tests name by ID.
#pragma once

#include <string>

namespace testing_support {

inline const std::string kFR1 = "504fa79f-5717-5144-8160-619591a2b6c1";
inline const std::string kFR2 = "f51fe438-80ae-5b07-874b-05cdd653c79f";
inline const std::string kNFR2 = "b24826a0-1233-5c63-a060-6bb021242fe4";
inline const std::string kAC1 = "36dccc17-5bd3-5a44-aad9-ce63c048237a";
inline const std::string kAC2 = "44b9644f-b4e0-5333-848b-2dcbd0c1fec3";
inline const std::string kDF1 = "24562b90-8c71-5d8c-a030-872390b6bf39";
inline const std::string kDF3 = "632aa39c-41b1-53df-81a6-4284920c36c3";
inline const std::string kDOC1 = "1510279c-83d9-5520-9f2c-6e69d34bddde";
inline const std::string kDOC3 = "8863ebde-7349-50ce-a40d-8b801123627f";
inline const std::string kSplitting = "2e2a4421-12b8-5538-849c-72e2ce608053";        // capability
inline const std::string kCurrencyDisplay = "878b76ac-0260-5d69-b98e-2c17ff9888a6";  // capability with a defect
inline const std::string kAPIServer = "88d7d180-2df5-5db5-b2e1-3f0acd986bb0";        // component
inline const std::string kMobileApp = "4d07da0f-d4a9-58ce-8b84-92c45cc60c1d";        // component
inline const std::string kTestSplit = "7e57ca01-5e0f-4b7a-9a1d-3c2f1e0d9b8a";        // test case
inline const std::string kTestAdd = "7e57ca02-8c4d-4f3e-b2a1-6d5c4b3a2f1e";          // test case
inline const std::string kRelease09 = "88ec5c4f-8772-5d67-8293-d0c65b820112";        // closed campaign
inline const std::string kFunctional = "5ca8574b-ceb4-5712-a60e-8fd57e8973cc";       // category FR
inline const std::string kInProgress = "dc2a4040-a4a6-5df2-8d4d-9deb1f946135";       // requirement status
inline const std::string kFixed = "bd3a9ea0-9e12-555a-b16e-556891eb6579";            // defect status
inline const std::string kSprint12 = "2281fe9d-a10a-5902-b7d5-e0713ae8e1d2";         // active campaign

}  // namespace testing_support
