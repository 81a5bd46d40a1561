// Process entry (until the entry lands, it only starts and ends).
int main() { return 0; }
