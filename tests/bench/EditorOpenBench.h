#pragma once

// velmora-bench --editors: how long each editor takes from "Connect" to its
// first paint, in phases.
int runEditorOpenBench(int argc, char** argv);
