// SPDX-License-Identifier: MIT
// Under Node.js, the program sees the environment of the process that runs
// it (the tests read MIRADOR_TEST_* variables).
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  if (typeof process !== 'undefined' && process.env) Object.assign(ENV, process.env);
}]);
