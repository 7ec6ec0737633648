// The child CPU benchmark's yardstick: a console program that only starts and ends, built like
// TrellumCmd (scripts/bench.sh measures both as whole processes).
int main() { return 0; }
